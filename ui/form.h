// A top-level window that owns named components, in creation order, and
// reflects its controls' notifications to them. The layout is designed at
// 96 DPI and scaled by the DPI of the screen the form is created on.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/component.h"

namespace korv::ui {

class Button;

// Closes a GDI object when it goes out of scope.
template <typename Handle>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle h) : h_(h) {}
    ~GdiObject() { reset(); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    void reset(Handle h = nullptr) {
        if (h_) DeleteObject(h_);
        h_ = h;
    }
    Handle get() const { return h_; }
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_ = nullptr;
};

// The DPI of the screen, for windows not created yet.
int SystemDpi();

class Form : public Container {
public:
    struct Params {
        std::wstring className;  // registered for this form
        std::wstring caption;
        int clientWidth = 400, clientHeight = 300;      // design pixels
        int left = CW_USEDEFAULT, top = CW_USEDEFAULT;  // screen pixels
        bool resizable = false;                         // else a single border, system menu only
        int minWidth = 0, minHeight = 0;                // design pixels, resizable forms
        std::wstring fontName = L"Microsoft Sans Serif";
        int fontPoints = 8;
    };

    Form(std::wstring name, Params params);
    ~Form() override;

    // Registers the class and creates the window, hidden.
    bool create();
    void show();
    void hide();
    // Sends WM_CLOSE, as the close box does.
    void close();
    void destroy();

    template <typename T, typename... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& ref = *owned;
        components_.push_back(std::move(owned));
        return ref;
    }

    // Lookup by component name (case-insensitive, as translation keys are).
    Component* find(const std::wstring& name) const;
    template <typename T>
    T& get(const std::wstring& name) const {
        T* c = dynamic_cast<T*>(find(name));
        if (!c) throw std::logic_error("no component of that kind with that name");
        return *c;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    int dpi() const { return dpi_; }
    int scale(int designPixels) const { return MulDiv(designPixels, dpi_, 96); }
    HFONT font() const { return font_.get(); }
    // Height in pixels of a line of text in the form's font.
    int textHeight() const;

    // Esc presses this button (key preview).
    void setCancelButton(Button* button) { cancel_ = button; }
    // Key preview: true when the key was taken.
    bool previewKey(const MSG& msg);

    // Registers `c` with the form's tool tip window, or updates its text.
    void setToolTip(Component& c, const std::wstring& text);
    // How long a tip stays (ms); INT_MAX-like values keep it while hovered.
    void setHintHidePause(int ms);

    // Window rectangle in screen pixels; moves keep the size.
    RECT windowRect() const;
    void moveTo(int left, int top);
    // Grows the window by device pixels, keeping the top-left corner.
    void growBy(int dx, int dy);

    // Handlers. onClose runs for WM_CLOSE (close box, Alt+F4, close());
    // without one the window is destroyed.
    std::function<void()> onClose;
    // Any other message before default handling; true when handled.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> onMessage;

private:
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void makeFont();

    Params params_;
    int dpi_ = 96;
    GdiObject<HFONT> font_;
    GdiObject<HFONT> retiredFont_;  // the font before a DPI change, still in use until rescaled
    HWND tooltip_ = nullptr;
    Button* cancel_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace korv::ui
