/*
 * Finds the user's language and maps it to the English-or-Spanish help choice. queryUserLanguage
 * picks one source per platform and falls back to "en". On Linux and BSD it passes std::getenv to
 * languageFromLocaleVariables, which takes its variable reader as a parameter.
 */
#include "UserLanguage.h"

#include <cstdlib>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

juce::String languageFromLocaleVariables (const std::function<const char* (const char*)>& getVariable)
{
    for (const auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const auto* value = getVariable (name);

        if (value == nullptr)
            continue;

        // language[_territory][.codeset][@modifier]
        const auto language = juce::String::fromUTF8 (value).initialSectionNotContaining ("_.@").trim();

        // "C.UTF-8" yields "C", which is skipped, so the search passes on to the next variable.
        if (language.isNotEmpty() && language != "C" && language != "POSIX")
            return language;
    }

    return {};
}

bool languageMeansEnglish (const juce::String& language)
{
    // "es", "ES" and "es-MX" give Spanish; "en", "de" and an empty name give English.
    return ! language.startsWithIgnoreCase ("es");
}

juce::String queryUserLanguage()
{
#if JUCE_WINDOWS
    wchar_t buffer[256] = {};

    // The call returns the count written including the terminator, or 0 on failure. The buffer's
    // last element stays zero.
    if (GetLocaleInfoW (LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, buffer, 255) < 1)
        return "en";

    return juce::String (buffer);
#elif JUCE_LINUX || JUCE_BSD
    // Read the variables directly: the framework's query switches the
    // process-wide C locale, which a plug-in must not do inside a host.
    const auto language = languageFromLocaleVariables ([] (const char* name) { return std::getenv (name); });
    return language.isNotEmpty() ? language : juce::String ("en");
#else
    const auto language = juce::SystemStats::getUserLanguage();
    return language.isNotEmpty() ? language : juce::String ("en");
#endif
}
