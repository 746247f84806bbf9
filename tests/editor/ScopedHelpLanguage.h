#pragma once

#include "editor/UserSettings.h"

// Sets the help language for one test and restores the previous one.
class ScopedHelpLanguage
{
public:
    explicit ScopedHelpLanguage (bool english) : previous (isEnglishHelp()) { setEnglishHelp (english); }
    ~ScopedHelpLanguage() { setEnglishHelp (previous); }

    ScopedHelpLanguage (const ScopedHelpLanguage&) = delete;
    ScopedHelpLanguage& operator= (const ScopedHelpLanguage&) = delete;

private:
    bool previous;
};
