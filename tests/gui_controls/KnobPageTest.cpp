/*
 * Lays out the knob classes of one window size on a page, three examples to a row, and checks that
 * each example covers its own centre. The page takes its classes from the shared table, creates
 * one look-and-feel per row and sets the positions from the class name. The test builds the page
 * for both sizes and can save each as a PNG when an environment variable names a folder.
 */
#include "KnobClasses.h"
#include "KnobTestSupport.h"
#include "controls/VeskKnob.h"
#include "controls/VeskRotary.h"

using namespace knobtest;

namespace
{
    /** A page of every knob kind of one window size, each shown three times:
        live on stored, live away from stored, and highlighted. Set
        VESK_SHOT_DIR to keep a picture of it.
    */
    class KnobPage  : public juce::Component
    {
    public:
        explicit KnobPage (bool large)
        {
            // Large pictures are 88 or 112 px wide and the rest count as small, so the comparison
            // with the flag selects one size or the other.
            for (auto& k : allKnobClasses())
                if ((k.pictureSize == 88 || k.pictureSize == 112) == large)
                    rows.push_back ({ k.name, k.make(), {} });

            // The column pitch has to exceed the widest picture of the size, 112 px for large and
            // 74 px for small.
            const auto cell = large ? 130 : 90;
            int y = 10;

            for (auto& row : rows)
            {
                const auto size = row.lookAndFeel->getPictureSize();

                for (int i = 0; i < 3; ++i)
                {
                    std::unique_ptr<juce::Slider> control;
                    // Sweep classes are told apart by name: BlueKnob, GreyKnob and RedKnob contain
                    // Knob, but do not start with VeskKnob. The answer has to agree with the
                    // family in the class table, as it chooses the control type.
                    const auto isSweep = juce::String (row.name).contains ("Knob") && ! juce::String (row.name).startsWith ("VeskKnob");
                    const auto maxPosition = detentCount (row.name) - 1;
                    // The first column puts live and stored together near the middle, for example
                    // 8 of 0 to 16 on the limit level and 131, straight up, on a sweep knob. The
                    // other two set them apart, at 0 and the last detent or at 60 and 200.
                    const auto live = isSweep ? (i == 0 ? 131 : 60) : (i == 0 ? maxPosition / 2 : 0);
                    const auto stored = isSweep ? (i == 0 ? 131 : 200) : (i == 0 ? maxPosition / 2 : maxPosition);

                    if (isSweep)
                    {
                        auto r = std::make_unique<VeskRotary> (row.name);
                        r->liveValue = (juce::uint8) live;
                        r->storedValue = (juce::uint8) stored;
                        r->highlighted = i == 2;
                        control = std::move (r);
                    }
                    else
                    {
                        auto knob = std::make_unique<VeskKnob> (row.name);
                        knob->liveValue = (juce::uint8) live;
                        knob->storedValue = (juce::uint8) stored;
                        knob->highlighted = i == 2;
                        control = std::move (knob);
                    }

                    control->setSliderStyle (juce::Slider::Rotary);
                    control->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
                    control->setLookAndFeel (row.lookAndFeel.get());
                    // The 320 px on the left leave room for the row's label, which is drawn from x
                    // = 10 and is 300 px wide.
                    control->setBounds (320 + i * cell, y, size, size);
                    addAndMakeVisible (*control);
                    row.controls.push_back (std::move (control));
                }

                y += size + 10;
            }

            // Comes last because the height is known only once the rows are placed. The small page
            // has five rows of 58 px and six of 74 px, each with a 10 px gap, which makes it 590
            // by 854.
            setSize (320 + 3 * cell, y);
        }

        // Detaches all controls while the rows still own their look-and-feels.
        ~KnobPage() override
        {
            for (auto& row : rows)
                for (auto& c : row.controls)
                    c->setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFFF3F3F3));
            g.setColour (juce::Colours::black);
            g.setFont (14.0f);

            // The label takes its position from the row's first control, so it stays in line with
            // the knobs whatever their size.
            for (auto& row : rows)
                g.drawText (row.name, 10, row.controls.front()->getY(), 300, row.controls.front()->getHeight(),
                            juce::Justification::centredLeft);
        }

        // Finds the number of positions by parts of the class name, and Recovery covers both the
        // limit and the compress kind. The numbers match the lengths of the angle tables. Names
        // without a table, such as fast attack, use the full byte range of 256.
        static int detentCount (const juce::String& name)
        {
            if (name.contains ("LimitLevel"))        return 17;
            if (name.contains ("Recovery"))          return 4;
            if (name.contains ("CompressRatio"))     return 5;
            if (name.contains ("CompressThreshold")) return 16;
            if (name.contains ("GainMakeup"))        return 11;
            if (name.contains ("PotMeter"))          return 3;
            return 256;
        }

        struct Row
        {
            const char* name;
            // Held by pointer, so its address stays the same when the vector of rows grows and the
            // controls can keep referring to it. It is declared before the controls and so
            // destroyed after them.
            std::unique_ptr<KnobLookAndFeel> lookAndFeel;
            std::vector<std::unique_ptr<juce::Slider>> controls;
        };

        std::vector<Row> rows;
    };

    // Does nothing unless VESK_SHOT_DIR is set, so a normal run writes no files.
    void keepPicture (const juce::Image& image, const juce::String& fileName)
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("VESK_SHOT_DIR", {});

        if (dir.isEmpty())
            return;

        juce::File file (juce::File (dir).getChildFile (fileName));
        // juce::FileOutputStream appends to an existing file, so without this a second run would
        // add its PNG after the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

TEST (KnobPage, EveryKindDrawsAtBothSizes)
{
    for (auto large : { false, true })
    {
        SCOPED_TRACE (large ? "large window" : "small window");
        KnobPage page (large);
        // Stops if the class table and the page disagree, as a missing row would otherwise just go
        // unchecked.
        ASSERT_EQ (page.rows.size(), 11u);

        const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
        keepPicture (image, large ? "knobs_large.png" : "knobs_small.png");

        for (auto& row : page.rows)
        {
            SCOPED_TRACE (row.name);

            for (auto& control : row.controls)
            {
                // The control is drawn by itself here. In the page picture the opaque background
                // would fill the centre even if the knob drew nothing.
                const auto shot = snapshot (*control);
                const auto centre = shot.getPixelAt (shot.getWidth() / 2, shot.getHeight() / 2);
                EXPECT_GT (centre.getAlpha(), 200) << "the knob body covers its centre";
            }
        }
    }
}
