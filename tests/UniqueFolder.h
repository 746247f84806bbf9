#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace testhelpers
{
// A new, empty folder below parent that belongs to the caller alone, even
// when many test processes start at once: the name is random and the folder
// is made in one step that fails if the name is taken (unlike
// juce::File::createDirectory, which accepts an existing folder).
inline juce::File createUniqueFolder (const juce::File& parent, const juce::String& prefix)
{
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        const auto folder = parent.getChildFile (prefix + "-" + juce::Uuid().toString());
        std::error_code error;

        if (std::filesystem::create_directory (std::filesystem::u8path (folder.getFullPathName().toStdString()), error))
            return folder;

        if (error)
            throw std::runtime_error ((folder.getFullPathName() + ": " + error.message()).toStdString());
    }

    throw std::runtime_error (("no free folder name below " + parent.getFullPathName()).toStdString());
}
} // namespace testhelpers
