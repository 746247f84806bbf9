#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The user's language as the platform reports it, "en" when the query finds
// nothing. Windows asks GetLocaleInfoW for the ISO 639 name; Linux and BSD
// read the POSIX locale variables; other systems ask the framework.
[[nodiscard]] juce::String queryUserLanguage();

// English help unless the language name starts with "es" (any case).
[[nodiscard]] bool languageMeansEnglish (const juce::String& language);

// The language part ("es" of "es_ES.UTF-8@euro") of the first usable locale
// variable among LC_ALL, LC_MESSAGES and LANG, in that order. Empty values
// and the "C" and "POSIX" locales name no language and are skipped. Empty
// when none is usable. getVariable returns null for an unset variable.
[[nodiscard]] juce::String languageFromLocaleVariables (const std::function<const char* (const char*)>& getVariable);
