#include "gui/lookandfeel/QUOXEmbeddedTypefaces.h"

#include "QUOXFontData.h"

#include <map>
#include <mutex>

namespace
{
    struct FontFile
    {
        const char* data;
        int size;
    };

    const FontFile kOpenSans[2] = { { QUOXFontData::OpenSansRegular_ttf, QUOXFontData::OpenSansRegular_ttfSize },
                                    { QUOXFontData::OpenSansBold_ttf, QUOXFontData::OpenSansBold_ttfSize } };
    const FontFile kLiberation[2] = { { QUOXFontData::LiberationSansRegular_ttf, QUOXFontData::LiberationSansRegular_ttfSize },
                                      { QUOXFontData::LiberationSansBold_ttf, QUOXFontData::LiberationSansBold_ttfSize } };
    const FontFile kInter[2] = { { QUOXFontData::InterDisplayRegular_otf, QUOXFontData::InterDisplayRegular_otfSize },
                                 { QUOXFontData::InterDisplayBold_otf, QUOXFontData::InterDisplayBold_otfSize } };
    const FontFile kRoboto[2] = { { QUOXFontData::RobotoCondensedRegular_ttf, QUOXFontData::RobotoCondensedRegular_ttfSize },
                                  { QUOXFontData::RobotoCondensedBold_ttf, QUOXFontData::RobotoCondensedBold_ttfSize } };

    struct EmbeddedName
    {
        const char* typefaceName;
        const FontFile* family;
        bool boldName; // the name itself asks for the bold face
    };

    // The skins' nine names ("<Sans-Serif>" is the framework's default, so fonts left at the default
    // get Open Sans), then the families' own names: a font made from an embedded typeface carries
    // its family name, and once its style changes the framework looks that name up again.
    const EmbeddedName kNames[] = {
        { "Open Sans Bold", kOpenSans, true },
        { "Open Sans", kOpenSans, false },
        { "<Sans-Serif>", kOpenSans, false },
        { "Alte Haas Grotesk", kLiberation, false },
        { "Alte Haas Grotesk Bold", kLiberation, true },
        { "SF UI Display Regular", kInter, false },
        { "SF UI Display Bold", kInter, true },
        { "TradeGothic LT", kRoboto, false },
        { "TradeGothic LT Bold", kRoboto, true },
        { "Liberation Sans", kLiberation, false },
        { "Inter Display", kInter, false },
        { "Roboto Condensed", kRoboto, false },
    };

    struct Cache
    {
        std::mutex mutex;
        int holders = 0;
        // Keyed by font data, so names of one file share one typeface.
        std::map<const char*, juce::Typeface::Ptr> typefaces;
    };

    Cache& cache()
    {
        static Cache instance;
        return instance;
    }

    const EmbeddedName* findName (const juce::String& name)
    {
        for (const auto& entry : kNames)
            if (name == entry.typefaceName)
                return &entry;
        return nullptr;
    }
}

bool QUOXEmbeddedTypefaces::isEmbeddedName (const juce::String& typefaceName)
{
    return findName (typefaceName) != nullptr;
}

juce::Typeface::Ptr QUOXEmbeddedTypefaces::find (const juce::String& typefaceName, const juce::String& typefaceStyle)
{
    const auto* entry = findName (typefaceName);
    if (entry == nullptr)
        return {};

    // A regular name asked for in a bold style gets the family's bold face.
    const bool bold = entry->boldName || typefaceStyle.containsIgnoreCase ("Bold");
    const auto& file = entry->family[bold ? 1 : 0];

    auto& c = cache();
    const std::lock_guard<std::mutex> lock (c.mutex);
    auto& slot = c.typefaces[file.data];
    if (slot == nullptr)
        slot = juce::Typeface::createSystemTypefaceFor (file.data, (size_t) file.size);
    return slot;
}

void QUOXEmbeddedTypefaces::retain()
{
    auto& c = cache();
    const std::lock_guard<std::mutex> lock (c.mutex);
    ++c.holders;
}

void QUOXEmbeddedTypefaces::release()
{
    auto& c = cache();
    std::map<const char*, juce::Typeface::Ptr> released;
    {
        const std::lock_guard<std::mutex> lock (c.mutex);
        if (--c.holders <= 0)
        {
            c.holders = 0;
            released.swap (c.typefaces);
        }
    }
}
