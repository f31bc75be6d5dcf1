// A page of a window: a class of its own that creates its controls on a tab
// page of the form (the form keeps owning them, so lookup by name and
// translation work as for any control), fills them from its record, stores
// them back and applies its enabling rules. The window calls its pages in
// the orders it specifies.
#pragma once

#include <functional>

namespace korv {
class TData;
struct TMessages;
struct TOptionLists;
}  // namespace korv

namespace korv::ui {

class Component;
class Form;
class TabPage;

// What every page of the main window works with.
struct PageContext {
    Form& form;
    TData& data;
    const TMessages& messages;
    const TOptionLists& lists;
    // Every option control reports its changes here, with itself as sender.
    std::function<void(Component* sender)> changed;
};

class Page {
public:
    virtual ~Page() = default;
    // Creates the controls, in tab order.
    virtual void build() = 0;
    // Record to controls.
    virtual void load() = 0;
    // Controls to record; `sender` is the control that caused the store
    // (null when none did), which matters to toggles.
    virtual void store(const Component* sender) = 0;
    // Enabling, visibility and captions; `enabled` is false during a run.
    virtual void updateState(bool enabled) = 0;
};

}  // namespace korv::ui
