/*
 * Shows just the help language's half of a bilingual tooltip, leaving other tips as the framework
 * returns them.
 */
#include "LangTooltipWindow.h"

#include "../Bilingual.h"
#include "../UserSettings.h"

juce::String LangTooltipWindow::getTipFor (juce::Component& component)
{
    const auto tip = juce::TooltipWindow::getTipFor (component);

    if (! tip.containsChar (bilingualSeparator))
        return tip;

    return bilingualHalf (tip, isEnglishHelp());
}
