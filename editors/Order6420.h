#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/buttons/VeskButtonToolBar2.h"
#include "widgets/buttons/VeskButtonWithImage2.h"
#include "widgets/buttons/VeskTextButton.h"
#include "widgets/buttons/VeskTextButtonLNF.h"

#include <array>

class EditorHost;
class PacketReader;
class C6420;

//==============================================================================
/**
    The content of the "Audio Router" dialog of a 6420 channel strip: the
    unit's signal path as blocks on three rows (channel path, side chain,
    bypassed). Dragging a block re-orders the processing blocks, moves the
    filters and the equaliser into the side chain or bypasses a block; the
    new routing goes to the unit with its other switch settings at the next
    half-second tick. While nothing is pending the dialog follows the unit's
    reports, so a change on the front panel shows here too.

    It works on the owner's currentReader and on the live model of the
    owner's selected unit; the owner creates the reader before the dialog and
    deletes it after the modal loop. Message thread only.
*/
class Order6420  : public juce::Component,
                   public juce::MultiTimer,
                   public juce::Button::Listener
{
public:
    explicit Order6420 (EditorHost* owner);
    ~Order6420() override;

    //==============================================================================
    /** Block ids: the index into blocks. */
    enum BlockId { blockIn = 0, blockLpf, blockHpf, blockEq, blockDyn, blockIns, blockOut, blockKey, blockSc,
                   numBlocks };

    /** Row codes of the routing. */
    enum Row { rowChannel = 0, rowSideChain = 1, rowBypassed = 2 };

    static constexpr int numConnectors = 12;
    static constexpr int syncTimerId = 0;
    static constexpr int syncIntervalMs = 500;

    /** The order codes of the unit's processing blocks. */
    static int orderCodeOf (int blockId) noexcept;
    static int blockOfOrderCode (int code) noexcept;      // 3 DYN, 5 INS, anything else EQ

    //==============================================================================
    // The routing the dialog shows and sends
    int dynRow = rowChannel;
    int eqRow = rowSideChain;
    int lpfRow = rowChannel, hpfRow = rowChannel;
    int insRow = rowChannel;
    int keyRow = rowSideChain;
    std::array<int, 3> procOrder { blockEq, blockIns, blockDyn };

    bool changesPending = false;    // a drop changed the routing; not yet sent
    bool forceRefresh = true;       // the next refresh rebuilds the view whatever the unit says

    /** Proc_Ord_1..3, EQ_ON, HP_Filter_ON, LP_Filter_ON, Insert_ON,
        Threshold_Key_ON, EQ_To_SideChain_ON, Dynamics_ON, FilterToSideChain_ON
        as last read from or sent to the unit. */
    using UnitState = std::array<juce::uint8, 11>;
    UnitState lastUnitState {};

    /** Reads the routing from a model's switches and order. */
    void readRouting (const C6420& model);

    /** Writes the routing into a model's switches and order. */
    void writeRouting (C6420& model) const;

    static UnitState unitStateOf (const C6420& model);

    //==============================================================================
    /** The half-second work: sends a pending change, else follows the unit. */
    void syncWithUnit();

    /** Places every block and connector for the routing. */
    void layoutBlocks();

    /** Ends the enclosing dialog window's modal state with the result 1. */
    void closeDialog();

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback (int timerId) override;
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    // Children (public for the tests that drag them)
    VeskTextButtonLNF textButtonLookAndFeel;
    VeskButtonToolBar2 blockLookAndFeel;

    juce::OwnedArray<VeskButtonWithImage2> blocks;       // by BlockId
    juce::OwnedArray<VeskButtonWithImage2> connectors;   // lines and arrows
    juce::Label channelPathLabel, sideChainLabel, bypassedLabel, hintLabel;
    VeskTextButton closeButton { "CLOSE" };

    static constexpr juce::uint32 channelColour = 0xFFFF4500;
    static constexpr juce::uint32 sideChainColour = 0xFFFFFF00;
    static constexpr juce::uint32 inactiveColour = 0xFFD3D3D3;

private:
    //==============================================================================
    struct Metrics
    {
        int firstRowLimit, secondRowLimit;
        int channelTop, sideChainTop, bypassedTop;
        int slotX0, slotPitch, blockSize;
    };

    static Metrics metricsFor (bool large) noexcept;

    void layoutOrderSmall();
    void layoutOrderLarge();
    void layoutOrder (bool large);

    /** The drop rule: the row of a dropped block from its top edge, then the
        block's own rules. True when the routing changed. */
    bool dropBlock (int blockId);
    void reorder (int droppedBlock, int dropX);

    bool isDraggable (int blockId) const noexcept;
    int blockIdOf (const juce::Component* c) const noexcept;

    /** The reader and the live model, or null; a missing one is reported once. */
    PacketReader* connectedReader();
    C6420* liveModel() const;
    void reportMissingConnection();

    void sendRouting();
    void refreshFromUnit();

    /** The digital input can't be carried by the settings packet: sending would
        select the line input. True when the user agrees to that (or it doesn't
        arise). */
    bool confirmInputChange (const C6420& model);

    EditorHost* owner = nullptr;
    bool large = false;
    Metrics metrics;
    int grabX = 0, grabY = 0;      // the grabbed block's top-left corner at mouse-down
    bool missingConnectionReported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Order6420)
};
