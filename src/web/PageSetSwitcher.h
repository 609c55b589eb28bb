#pragma once
// What pages ask of the application delegate: swap the window's page set.
// The delegate is reached through the application object.
#include <memory>

class PageSetSwitcher {
public:
    virtual ~PageSetSwitcher() = default;
    // true: the five tab pages; false: the launch page.
    virtual void changeKeyWindowbyPage(bool tabs) = 0;
};

// The application delegate as a switcher, if it is one.
std::shared_ptr<PageSetSwitcher> applicationPageSetSwitcher();
