#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A tooltip window that shows only the half of a bilingual tip that matches
// the help language. The framework asks again on its timer, so a tip on
// screen follows a language change.
class LangTooltipWindow : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;

    juce::String getTipFor (juce::Component&) override;
};
