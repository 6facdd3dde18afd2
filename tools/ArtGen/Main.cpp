#include "Art.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <iostream>

/*  ArtGen <resources folder> [contact sheet]

    Draws every picture of the program and writes it into the resources
    folder (the committed PNGs are what the build compiles in). With a
    second argument it also writes a contact sheet of all pictures for
    looking them over; that sheet is not a resource.
*/

namespace
{
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }

    juce::Image contactSheet (const artgen::Pictures& pictures)
    {
        // Small pictures are shown enlarged so their pixels can be judged;
        // large ones are shown whole at reduced size.
        const int cellWidth = 300, cellHeight = 230, columns = 8;
        const int rows = ((int) pictures.size() + columns - 1) / columns;

        return artgen::drawOpaque (columns * cellWidth, rows * cellHeight, [&] (juce::Graphics& g)
        {
            g.fillAll (artgen::palette::page);

            for (size_t i = 0; i < pictures.size(); ++i)
            {
                auto& p = pictures[i];
                auto cell = juce::Rectangle<int> ((int) (i % columns) * cellWidth, (int) (i / columns) * cellHeight, cellWidth, cellHeight).reduced (6);
                auto label = cell.removeFromBottom (18);

                // a checker shows what is transparent
                for (int y = cell.getY(); y < cell.getBottom(); y += 8)
                    for (int x = cell.getX(); x < cell.getRight(); x += 8)
                    {
                        g.setColour (((x / 8 + y / 8) & 1) ? juce::Colour (0xffdedede) : juce::Colour (0xfff8f8f8));
                        g.fillRect (x, y, juce::jmin (8, cell.getRight() - x), juce::jmin (8, cell.getBottom() - y));
                    }

                auto scale = juce::jmin (4.0f, (float) cell.getWidth() / (float) p.image.getWidth(), (float) cell.getHeight() / (float) p.image.getHeight());
                auto target = juce::Rectangle<float> ((float) p.image.getWidth() * scale, (float) p.image.getHeight() * scale)
                                  .withCentre (cell.toFloat().getCentre());
                g.setImageResamplingQuality (scale >= 1.0f ? juce::Graphics::lowResamplingQuality : juce::Graphics::highResamplingQuality);
                g.drawImage (p.image, target);

                g.setColour (juce::Colours::black);
                g.setFont (12.0f);
                g.drawText (p.name + "  " + juce::String (p.image.getWidth()) + "x" + juce::String (p.image.getHeight()),
                            label, juce::Justification::centred, true);
            }
        });
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                : juce::File (VESK_RESOURCES_DIR));

    if (! folder.isDirectory())
    {
        std::cerr << "no such folder: " << folder.getFullPathName() << "\n";
        return 1;
    }

    artgen::Pictures pictures;
    artgen::addKnobs (pictures);
    artgen::addAtlas (pictures);
    artgen::addButtons (pictures);
    artgen::addIcons (pictures);
    artgen::addUnits (pictures);

    // A legend left off a panel is a fault of the artwork, not a detail: then
    // no resource is written (the contact sheet still is, to look it over).
    const bool panelsComplete = artgen::addPanels (pictures);

    for (auto& p : pictures)
    {
        if (p.previewOnly || ! panelsComplete)
            continue;

        if (! writePng (p.image, folder.getChildFile (p.name)))
        {
            std::cerr << "cannot write " << p.name << "\n";
            return 1;
        }
    }

    auto written = pictures.size();
    artgen::addPanelPreviews (pictures, artgen::Pictures (pictures));

    for (auto& p : artgen::Pictures (pictures))
        if (p.name == "gl_atlas.png")
            artgen::addAtlasPreviews (pictures, p.image);

    if (panelsComplete)
        std::cout << written << " pictures written to " << folder.getFullPathName() << "\n";
    else
        std::cerr << "nothing written: a panel legend found no room\n";

    if (argc > 2)
    {
        auto sheet = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

        if (! writePng (contactSheet (pictures), sheet))
            return 1;

        std::cout << "contact sheet: " << sheet.getFullPathName() << "\n";

        // previews full size beside the sheet
        for (auto& p : pictures)
            if (p.previewOnly)
                writePng (p.image, sheet.getSiblingFile (p.name));
    }

    return panelsComplete ? 0 : 1;
}
