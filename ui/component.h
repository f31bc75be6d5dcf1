// The base of the widget layer: a named component of a form. Most components
// wrap one child window; a few (menu items) have none. Positions are given in
// pixels of the 96-DPI design and scaled by the form's DPI.
#pragma once

#include <windows.h>

#include <string>

#include "lang/form_translation.h"

namespace korv::ui {

class Form;
class Container;

struct Bounds {
    int x = 0, y = 0, width = 0, height = 0;
};

class Component {
public:
    Component(Form& form, std::wstring name);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::wstring& name() const { return name_; }
    Form& form() const { return form_; }
    HWND hwnd() const { return hwnd_; }
    // The component that the window handle belongs to, if any.
    static Component* fromHwnd(HWND window);

    // Display text (window text for most controls). Components without one
    // report hasCaption() false; translation skips them.
    virtual bool hasCaption() const { return hwnd_ != nullptr; }
    virtual std::wstring caption() const;
    virtual void setCaption(const std::wstring& text);

    // Tool tip text; shown when showHint is on (set by a non-empty hint).
    const std::wstring& hint() const { return hint_; }
    virtual void setHint(const std::wstring& text);

    virtual bool enabled() const;
    virtual void setEnabled(bool on);
    virtual bool visible() const;  // the component's own flag, as designed
    virtual void setVisible(bool on);

    // Position in design pixels (96 DPI) within the parent.
    const Bounds& bounds() const { return bounds_; }
    void setBounds(const Bounds& b);
    void moveBy(int dx, int dy);

    // Applies the form's (new) DPI: font and design bounds.
    virtual void rescale();

    // Notifications that the parent window reflects back to the control.
    virtual void onCommand(WORD code) { (void)code; }
    virtual LRESULT onNotify(NMHDR* header) {
        (void)header;
        return 0;
    }
    // A right click or the menu key over the control (screen coordinates;
    // -1,-1 from the keyboard). True when the control showed its own menu.
    virtual bool contextMenu(POINT screen) {
        (void)screen;
        return false;
    }
    // True while the control needs Esc itself (an open drop-down list), so
    // that the form's key preview leaves it alone.
    virtual bool takesEscape() const { return false; }

    // Translation: the kind of entries beyond caption and hint that the
    // language file can replace (lines, items, column titles), how many
    // exist now, and how one of them is replaced.
    virtual ComponentKind textKind() const { return ComponentKind::Other; }
    virtual size_t textEntryCount() const { return 0; }
    virtual void setTextEntry(size_t index, const std::wstring& text) {
        (void)index;
        (void)text;
    }

protected:
    // Creates the child window in `parent` at the design bounds.
    void createChild(Container& parent, const wchar_t* windowClass, const std::wstring& text,
                     DWORD style, DWORD exStyle, const Bounds& b);
    void attach(HWND window);

    Form& form_;
    std::wstring name_;
    HWND hwnd_ = nullptr;
    std::wstring hint_;
    Bounds bounds_;
    bool visible_ = true;
};

// A component whose window hosts other controls (the form, tab pages,
// panels) and reflects their notifications to them.
class Container : public Component {
public:
    using Component::Component;
    // Handles the messages a host window owes its children; true when handled.
    static bool reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

// A borderless host for controls (also the base of tab pages).
class Panel : public Container {
public:
    struct Params {
        Bounds bounds;
        bool visible = true;
    };
    Panel(Form& form, std::wstring name, Container& parent, const Params& p);
    bool hasCaption() const override { return false; }

protected:
    Panel(Form& form, std::wstring name);
    void createPanel(HWND parent, const Bounds& b, bool visible);
};

}  // namespace korv::ui
