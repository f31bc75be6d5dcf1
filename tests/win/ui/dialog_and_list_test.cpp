// Modal dialogs, the list view's interactive features and its virtual mode,
// and the guarded entry, on real controls: input arrives as the messages a
// user's input makes.
#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <stdexcept>

#include "box_answerer.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/failure_report.h"
#include "ui/form.h"
#include "ui/message_box.h"
#include "ui/message_pump.h"

namespace korv::ui {
namespace {

// A private message number, posted to the dialog before showModal starts; the dialog's own modal
// loop later dispatches it, so the test's steps run while the dialog is modal.
constexpr UINT kScript = WM_APP + 1;

// The fixture provides a shown owner form and a dialog whose OK button calls accept(). showWith
// stores a step function, queues kScript and returns the code that showModal ends with.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.create());
        owner.show();
        ASSERT_TRUE(dialog.create());
        ok = &dialog.add<Button>(L"T_ButOK", dialog,
                                 Button::Params{.caption = L"OK", .bounds = {8, 8, 75, 23}});
        // OK goes through accept() rather than ending the dialog directly, so a test's onAccept
        // decides whether the click closes it.
        ok->onClick = [this] { dialog.accept(); };
        // The test's steps run inside the dialog's own loop.
        dialog.onMessage = [this](UINT message, WPARAM, LPARAM, LRESULT& result) {
            // Any other message, or kScript with no script stored, returns false and so is left to
            // the dialog's normal handling.
            if (message != kScript || !script) return false;
            script();
            result = 0;
            return true;
        };
    }
    int showWith(std::function<void()> steps) {
        script = std::move(steps);
        // The message has to be queued before showModal, because showModal does not return until
        // the dialog ends; the queued message waits for the modal loop.
        PostMessageW(dialog.hwnd(), kScript, 0, 0);
        return dialog.showModal(owner);
    }

    // The owner is declared before the dialog, so it is constructed first and destroyed last.
    Form owner{L"T_Owner", Form::Params{.className = L"KorvDialogOwner", .caption = L"Owner"}};
    Dialog dialog{L"T_Dialog", Form::Params{.className = L"KorvDialogTest",
                                            .caption = L"Dialog",
                                            .clientWidth = 200,
                                            .clientHeight = 100}};
    Button* ok = nullptr;
    std::function<void()> script;
};

// The first OK click is refused by onAccept and the second one is accepted. The test checks the
// owner and the dialog both while the modal loop runs and after it has returned.
TEST_F(DialogTest, BlocksItsOwnerUntilAcceptedAndARefusalKeepsItOpen) {
    int asked = 0;
    // The first call gives 1 > 1, which is false and refuses. The second call gives 2 > 1, which
    // is true and accepts.
    dialog.onAccept = [&] { return ++asked > 1; };  // the first check fails
    bool ownerEnabledInside = true, openAfterRefusal = false, ownedByOwner = false;
    int code = showWith([&] {
        ownerEnabledInside = IsWindowEnabled(owner.hwnd()) != FALSE;
        ownedByOwner = GetWindow(dialog.hwnd(), GW_OWNER) == owner.hwnd();
        ok->click();
        // After a refused accept the dialog must still be modal and visible.
        openAfterRefusal = dialog.isModal() && IsWindowVisible(dialog.hwnd());
        ok->click();
    });
    EXPECT_EQ(code, IDOK);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(ownedByOwner);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
    EXPECT_FALSE(IsWindowVisible(dialog.hwnd()));
}

TEST_F(DialogTest, EndsWithTheCodeItIsGivenAndCancelsOnCloseOrEsc) {
    auto& cancel = dialog.add<Button>(
        L"T_ButCancel", dialog, Button::Params{.caption = L"Cancel", .bounds = {90, 8, 75, 23}});
    // The Esc case expects IDCANCEL once this button is named as the cancel button.
    cancel.onClick = [this] { dialog.endModal(IDCANCEL); };
    dialog.setCancelButton(&cancel);
    // With onAccept always true, the "accepted" case ends with IDOK.
    dialog.onAccept = [] { return true; };
    struct Case {
        const char* name;
        std::function<void(Dialog&)> act;
        int code;
    };
    const Case cases[] = {
        {"endModal", [](Dialog& d) { d.endModal(42); }, 42},
        {"close box", [](Dialog& d) { d.close(); }, IDCANCEL},
        {"Esc", [this](Dialog&) { PostMessageW(ok->hwnd(), WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
        {"accepted", [](Dialog& d) { d.accept(); }, IDOK},
    };
    // Each case reopens the same dialog object, and each time the owner must be enabled again
    // afterwards.
    for (const Case& c : cases) {
        EXPECT_EQ(showWith([&] { c.act(dialog); }), c.code) << c.name;
        EXPECT_TRUE(IsWindowEnabled(owner.hwnd())) << c.name;
    }
}

// --- List view -----------------------------------------------------------------

class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(form.create());
        form.show();
    }
    // Bounds and columns are overwritten here, so callers set only the feature flags. Every row
    // therefore has two cells, Name and Folder.
    ListView& makeList(ListView::Params p) {
        p.bounds = {8, 8, 300, 200};
        p.columns = {{L"Name", 120}, {L"Folder", 150}};
        return form.add<ListView>(L"T_List", form, p);
    }
    // A key as the message loop delivers it to the window with the focus.
    static void press(HWND target, WPARAM key) {
        // The focus is set first because the list's key handling is meant to act only while the
        // list has the focus. Draining the queue means the key's effects are visible when press
        // returns.
        SetFocus(target);
        PostMessageW(target, WM_KEYDOWN, key, 0);
        ProcessMessages();
    }
    // This changes only the thread's keyboard-state table, which key-state queries read, and sends
    // no key event. The 0x80 bit marks a key as down.
    static void setControlKey(bool down) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    // The value is only printed, never asserted. If GetProcessMemoryInfo fails, the zeroed
    // counters give "0 KB".
    static std::string workingSetKb() {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
        return std::to_string(counters.WorkingSetSize / 1024) + " KB";
    }

    Form form{L"T_Form", Form::Params{.className = L"KorvListTest",
                                      .caption = L"List",
                                      .clientWidth = 400,
                                      .clientHeight = 300}};
};

TEST_F(ListTest, SeveralRowsSelectAndTheKeysActOnlyWhileTheListHasTheFocus) {
    auto& list = makeList({.multiSelect = true});
    auto& edit = form.add<Edit>(L"T_Edit", form, Edit::Params{.bounds = {8, 220, 100, 21}});
    for (const wchar_t* name : {L"a", L"b", L"c"}) list.addRow({name, L"C:\\"});
    int inserts = 0, deletes = 0;
    list.onInsert = [&] { ++inserts; };
    list.onDelete = [&] { ++deletes; };

    // Rows 0 and 2 are selected; selectedRows is expected to list them in ascending order.
    list.setSelected(0, true);
    list.setSelected(2, true);
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 2}));

    // While the list has the focus, Insert and Delete each run their handler exactly once.
    press(list.hwnd(), VK_INSERT);
    press(list.hwnd(), VK_DELETE);
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(deletes, 1);
    press(list.hwnd(), 'A');  // without Ctrl: no select-all
    EXPECT_EQ(list.selectedRows().size(), 2u);

    // Ctrl stays down for both presses. The press to the edit must leave the list's selection
    // alone, while the press to the list selects all three rows.
    setControlKey(true);
    press(edit.hwnd(), 'A');
    EXPECT_EQ(list.selectedRows().size(), 2u) << "Ctrl+A in another control";
    press(list.hwnd(), 'A');
    // Ctrl is released so the Insert and Delete presses that follow are not Ctrl combinations.
    setControlKey(false);
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 1, 2}));

    // These keys go to the edit, so the list's handlers must not run; the counts stay at 1.
    press(edit.hwnd(), VK_INSERT);
    press(edit.hwnd(), VK_DELETE);
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(deletes, 1);
}

TEST_F(ListTest, LabelsAreEditedInPlaceAndTheHandlerMayRefuse) {
    auto& list = makeList({.editLabels = true});
    list.addRow({L"old", L"C:\\"});
    // Esc while editing must cancel the edit, not press the form's Cancel.
    auto& cancel = form.add<Button>(
        L"T_ButCancel", form, Button::Params{.caption = L"Cancel", .bounds = {8, 250, 75, 23}});
    int cancels = 0;
    cancel.onClick = [&] { ++cancels; };
    // Esc while a label is being edited must cancel only the edit, so this form-level Cancel is
    // expected never to be clicked (cancels stays 0).
    form.setCancelButton(&cancel);
    bool keep = true;
    std::vector<std::wstring> offered;
    // Returning false refuses the new text and the cell keeps its old one. Every text that is
    // handed over is recorded in offered.
    list.onLabelEdited = [&](int row, const std::wstring& text) {
        EXPECT_EQ(row, 0);
        offered.push_back(text);
        return keep;
    };
    // The in-place editor exists only while an edit is in progress. A failed ASSERT_NE returns
    // only from this lambda, not from the whole test.
    auto edit = [&](const wchar_t* text, WPARAM endKey) {
        HWND editor = reinterpret_cast<HWND>(SendMessageW(list.hwnd(), LVM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(editor, nullptr);
        SetWindowTextW(editor, text);
        // Through the message loop, where the form's key preview and dialog
        // keys come first.
        PostMessageW(editor, WM_KEYDOWN, endKey, 0);
        ProcessMessages();
    };

    // A refused edit still calls the handler, but the cell stays "old".
    keep = false;
    ASSERT_TRUE(list.editLabel(0));
    edit(L"refused", VK_RETURN);
    EXPECT_EQ(list.cell(0, 0), L"old");

    keep = true;
    ASSERT_TRUE(list.editLabel(0));
    edit(L"cancelled", VK_ESCAPE);
    EXPECT_EQ(list.cell(0, 0), L"old");

    list.setFocusedRow(0);
    // In this list, F2 edits the focused row; no row is selected.
    press(list.hwnd(), VK_F2);  // F2 edits the focused row
    edit(L"new", VK_RETURN);
    EXPECT_EQ(list.cell(0, 0), L"new");
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"refused", L"new"}));
    EXPECT_EQ(cancels, 0);

    // This list is made without editLabels, so editLabel must return false.
    auto& plain = form.add<ListView>(
        L"T_Plain", form,
        ListView::Params{.bounds = {8, 220, 100, 50}, .columns = {{L"Name", 80}}});
    plain.addRow({L"x"});
    EXPECT_FALSE(plain.editLabel(0));
}

TEST_F(ListTest, FilesDroppedFromExplorerArriveAsPaths) {
    auto& list = makeList({.acceptFiles = true});
    std::vector<std::wstring> dropped;
    list.onFilesDropped = [&](const std::vector<std::wstring>& paths) { dropped = paths; };
    EXPECT_TRUE(GetWindowLongW(list.hwnd(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

    // What Explorer hands over: a DROPFILES header and a double-null list.
    const std::wstring names = std::wstring(L"C:\\Fotos\\a b.jpg") + L'\0' + L"C:\\Dossier\u00e9" +
                               L'\0' + L'\0';
    // names.size() counts the embedded nulls, so both terminators, the one after the last path and
    // the one ending the list, are copied. GHND gives zeroed, moveable memory.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset from the start of the header to the path list. fWide marks the paths as
    // wide characters.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    memcpy(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES), names.data(),
           names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    PostMessageW(list.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    ProcessMessages();  // the list frees the drop (DragFinish)

    // The paths are expected back in drop order, with the space and the non-ASCII character
    // intact.
    EXPECT_EQ(dropped, (std::vector<std::wstring>{L"C:\\Fotos\\a b.jpg", L"C:\\Dossier\u00e9"}));
}

TEST_F(ListTest, ContextMenuComesFromTheMouseOrTheKeyboard) {
    auto& list = makeList({});
    list.addRow({L"a", L"C:\\"});
    std::vector<POINT> asked;
    list.onContextMenu = [&](POINT at) { asked.push_back(at); };

    // Coordinates given in lParam are passed to the handler unchanged: 120, 130.
    SendMessageW(list.hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.hwnd()),
                 MAKELPARAM(120, 130));
    list.setFocusedRow(0);
    // The coordinates -1, -1 mark a WM_CONTEXTMENU that came from the keyboard, so the list has to
    // work out the point from the focused row.
    SendMessageW(list.hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.hwnd()),
                 MAKELPARAM(-1, -1));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].x, 120);
    EXPECT_EQ(asked[0].y, 130);
    // From the keyboard: just below the focused row, on the screen.
    RECT row{};
    // LVM_GETITEMRECT reads the rectangle kind from left on input; LVIR_BOUNDS asks for the whole
    // row. wParam 0 names row 0, the focused row.
    row.left = LVIR_BOUNDS;
    SendMessageW(list.hwnd(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    POINT expected{row.left, row.bottom};
    ClientToScreen(list.hwnd(), &expected);
    EXPECT_EQ(asked[1].x, expected.x);
    EXPECT_EQ(asked[1].y, expected.y);
}

// A model of rows without windows: each cell computed when asked.
struct NumberedRows {
    // Counts every computed cell, so the test can put a bound on how many cells the virtual list
    // asked for.
    size_t asked = 0;
    std::wstring cell(size_t row, int column) {
        ++asked;
        // Column 0 gives "item N" and any other column gives a folder path. For example, row 42,
        // column 1 gives "C:\folder\42".
        return (column == 0 ? L"item " : L"C:\\folder\\") + std::to_wstring(row);
    }
};

TEST_F(ListTest, AVirtualListShowsAHundredThousandRowsWithoutCreatingThem) {
    auto& list = makeList({.multiSelect = true, .virtualRows = true});
    NumberedRows model;
    // The model is captured by reference, so asked keeps counting across both setVirtualRows
    // calls.
    auto cells = [&model](size_t row, int column) { return model.cell(row, column); };

    list.setVirtualRows(100, cells);
    // UpdateWindow paints now, so the visible cells are computed before the working set is
    // sampled.
    UpdateWindow(list.hwnd());
    const std::string with100 = workingSetKb();
    list.setVirtualRows(100000, cells);
    UpdateWindow(list.hwnd());
    const std::string with100000 = workingSetKb();
    std::printf("[ working set ] virtual list: %s with 100 rows, %s with 100,000 rows\n",
                with100.c_str(), with100000.c_str());

    EXPECT_EQ(list.rowCount(), 100000);
    // Reading a cell goes through the callback, so each of these two reads adds 1 to asked.
    EXPECT_EQ(list.cell(99999, 0), L"item 99999");
    EXPECT_EQ(list.cell(42, 1), L"C:\\folder\\42");
    // Only the cells shown or asked for were ever computed.
    EXPECT_LT(model.asked, 1000u);

    // The rows are selected in descending order but are expected back in ascending order, even in
    // virtual mode.
    list.setSelected(99998, true);
    list.setSelected(7, true);
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{7, 99998}));
}

// --- Guarded entry ---------------------------------------------------------------

TEST_F(ListTest, AnExceptionInAHandlerIsReportedAndTheWindowGoesOn) {
    // The reporter is installed first. The expectations below require that an exception thrown in
    // a handler is caught and reported, and does not escape click().
    InstallFailureReporter();
    // The button sits on a page inside a tab control, not directly on the form, yet its failure
    // still reaches the log that is registered for the form's window.
    auto& tabs = form.add<TabControl>(L"T_Tabs", form,
                                      TabControl::Params{.bounds = {8, 8, 300, 200}});
    auto& page = form.add<TabPage>(L"T_TSPage", tabs, TabPage::Params{.caption = L"Page"});
    auto& button = form.add<Button>(L"T_ButThrow", page,
                                    Button::Params{.caption = L"Go", .bounds = {8, 8, 75, 23}});
    int clicks = 0;
    button.onClick = [&] {
        ++clicks;
        // The exception message holds UTF-8 bytes; the log and the box are expected to receive the
        // corresponding wide text.
        throw std::runtime_error(
            "Gr\xC3\xB6\xC3\x9F"
            "e unbekannt");  // UTF-8, as what() holds it
    };

    std::vector<std::wstring> logged;
    SetFailureLog(form.hwnd(), [&](const std::wstring& text) { logged.push_back(text); });
    // click() still returns true even though the handler threw.
    EXPECT_TRUE(button.click());
    EXPECT_EQ(logged, (std::vector<std::wstring>{L"Gr\u00f6\u00dfe unbekannt"}));

    // Without a log the window's owner gets an error box.
    SetFailureLog(form.hwnd(), nullptr);
    std::wstring boxed;
    // The observer records the box's text. The answerer dismisses the box with IDOK so the test
    // does not block, and it does so only within this block.
    SetMessageBoxObserver([&](const std::wstring& text, bool) { boxed = text; });
    {
        test::BoxAnswerer answer(IDOK);
        EXPECT_TRUE(button.click());
        EXPECT_EQ(answer.answered(), 1);
    }
    // The observer is cleared so later tests do not report into a dead lambda.
    SetMessageBoxObserver(nullptr);
    EXPECT_EQ(boxed, L"Gr\u00f6\u00dfe unbekannt");
    // The handler ran both times, and the form's window still exists after both exceptions.
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(IsWindow(form.hwnd()));
}

}  // namespace
}  // namespace korv::ui
