/*
 * Sets the three locale environment variables for the lifetime of one object, then puts back what
 * was there before, including unsetting a variable that was unset.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <string>

// Sets the POSIX locale variables LC_ALL, LC_MESSAGES and LANG (null: unset)
// for one test and restores them afterwards.
class ScopedLocale
{
public:
    ScopedLocale (const char* lcAll, const char* lcMessages, const char* lang)
    {
        // Only variables that are set now are saved; a name missing from saved means "unset" and
        // is unset again on destruction.
        for (const auto* name : names)
            if (const auto* value = std::getenv (name))
                saved[name] = value;

        set ("LC_ALL", lcAll);
        set ("LC_MESSAGES", lcMessages);
        set ("LANG", lang);
    }

    ~ScopedLocale()
    {
        for (const auto* name : names)
        {
            const auto found = saved.find (name);
            set (name, found != saved.end() ? found->second.c_str() : nullptr);
        }
    }

    ScopedLocale (const ScopedLocale&) = delete;
    ScopedLocale& operator= (const ScopedLocale&) = delete;

private:
    // A null value unsets the variable; otherwise setenv overwrites any existing value.
    static void set (const char* name, const char* value)
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    static constexpr const char* names[] { "LC_ALL", "LC_MESSAGES", "LANG" };
    std::map<std::string, std::string> saved;
};
