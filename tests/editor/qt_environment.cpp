// The QApplication that every offscreen Qt test of the editor shares.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Offscreen is set only when QT_QPA_PLATFORM is unset or empty, so a platform chosen from
        // outside still wins and the tests run without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = new QApplication(argc_, argv_);
        QApplication::setApplicationDisplayName("Lumvex");
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    // argc_ and argv_ are members because QApplication keeps referring to them for as long as it
    // lives; argv_ ends in a null pointer like a real argument vector.
    int argc_ = 1;
    char name_[12] = "test_editor";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
};

// Registered during static initialisation, so the one QApplication exists before the first test
// and is deleted after the last; Google Test owns the environment object.
[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
