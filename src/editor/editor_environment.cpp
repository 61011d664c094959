// The devices, measurer and reader registry the word processor's documents share.
#include "editor/editor_environment.h"

#include "document/document.h"
#include "document/rtf_props.h"
#include "io/registry.h"
#ifdef LUMVEX_HAS_FONTS
#include "platform/fonts/font_measurer.h"
#endif

namespace lumvex {

DeviceEnvironment& QzEditorEnvironment() {
    static DeviceEnvironment* env = [] {
        auto* e = new DeviceEnvironment();  // lives for the process: documents may outlive any window
        e->printer = std::make_shared<FixedReferenceDevice>(600);
        e->screen = std::make_shared<FixedReferenceDevice>(96);
#ifdef LUMVEX_HAS_FONTS
        QzRegisterFontInstalledQuery();
        e->measurer = QzMakeFontMeasurer();
#endif
        return e;
    }();
    return *env;
}

std::unique_ptr<TQzRTFDataCollection> QzNewEditorDocument() {
    auto doc = std::make_unique<TQzRTFDataCollection>();
    auto props = TQzRTFProps::Create(&QzEditorEnvironment());
    doc->SetRTFProps(props);
    props->SetFormatToPrinter(true);
    doc->SetReaderWriters(&TZorvaneBasicEnviroment::Default());
    return doc;
}

}  // namespace lumvex
