// Small shared types of the document model.
#pragma once

namespace lumvex {

// A tri-state answer or setting.
enum TThreeState : int {
    tsIgnore,  // not defined here / leave as it is
    tsTRUE,
    tsFALSE,
};

class TQzRTFProps;

// Base of every object that refers to a TQzRTFProps without owning it (property sets,
// attribute interfaces). The props keeps an intrusive list of its links and clears
// their back-pointer when it is destroyed first; a link unregisters itself when it
// goes first. Neither side dangles.
class TQzPropsLink {
public:
    TQzPropsLink(const TQzPropsLink&) = delete;
    TQzPropsLink& operator=(const TQzPropsLink&) = delete;

    // The props whose tables the values refer to; nullptr once the props are gone.
    TQzRTFProps* RTFProps() const { return FRTFProps; }

protected:
    explicit TQzPropsLink(TQzRTFProps* props);
    virtual ~TQzPropsLink();
    // Rebinds to other props (or none).
    void BindProps(TQzRTFProps* props);
    // Called by the props while they are destroyed, before the back-pointer is cleared.
    virtual void PropsDestroying() {}

    TQzRTFProps* FRTFProps = nullptr;  // not owned

private:
    friend class TQzRTFProps;
    TQzPropsLink* FLinkPrev = nullptr;  // neighbours in the props' list of links
    TQzPropsLink* FLinkNext = nullptr;
};

}  // namespace lumvex
