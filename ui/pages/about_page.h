// The About page: the program's title and build, the maker's lines, the
// web site and donation links, and Help, which opens the user guide kv.pdf
// beside the program.
#pragma once

#include <string>

#include "ui/pages/page.h"

namespace korv::ui {

class Button;
class Label;
class PaintedStatic;
class TabPage;

class AboutPage final : public Page {
public:
    // `programFile`: the running program's file, whose folder holds the
    // guide; empty asks the system.
    AboutPage(PageContext context, TabPage& host, std::wstring programFile = {});

    void build() override;
    void load() override;  // title, build line, addresses
    void store(const Component*) override {}
    void updateState(bool) override {}  // usable during runs too

    // The file that Help hands to the shell: kv.pdf in the program's
    // folder, through the folder's short form when its path has a blank
    // (a viewer registered without quotes around its argument would cut
    // the path there).
    std::wstring guidePath() const;

    void openUserGuide();  // Help
    void openWebSite();
    void openDonationPage();

private:
    std::wstring programFolder() const;

    PageContext ctx_;
    TabPage& host_;
    std::wstring programFile_;
    PaintedStatic *title_ = nullptr, *webValue_ = nullptr, *donate_ = nullptr;
    Label* build_ = nullptr;
    Button* butUserGuide_ = nullptr;
};

// The web page that a link's address text leads to: "http://" put in front
// of an address without a scheme; http and https addresses as they are.
// Empty for an empty text and for any other scheme: the addresses come from
// the language file, and the shell would run a file:// or similar target
// as a program.
std::wstring WebAddress(const std::wstring& text);

}  // namespace korv::ui
