/*
 * Finds compiled-in pictures by file name in the JUCE BinaryData tables. Both lookups go through
 * one linear, case-sensitive search, so a name that exists() accepts is one that get() can find,
 * while allNames() lists the same table that the search walks.
 */
#include "resources/Pictures.h"
#include "BinaryData.h"

namespace vesk::pictures
{
    namespace
    {
        const char* findData (const juce::String& fileName, int& size)
        {
            // The two name tables run in parallel: the file name matches at index i, and the
            // resource name at that same index fetches the bytes.
            for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
                if (fileName == BinaryData::originalFilenames[i])
                    return BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);

            size = 0;
            return nullptr;
        }
    }

    juce::Image get (const juce::String& fileName)
    {
        int size = 0;

        if (auto* data = findData (fileName, size))
            return juce::ImageCache::getFromMemory (data, size);

        jassertfalse; // a picture the code names is not in resources/
        return {};
    }

    bool exists (const juce::String& fileName)
    {
        int size = 0;
        return findData (fileName, size) != nullptr;
    }

    juce::StringArray allNames()
    {
        juce::StringArray names;

        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            names.add (BinaryData::originalFilenames[i]);

        return names;
    }
}
