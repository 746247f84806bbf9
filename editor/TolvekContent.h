#pragma once

#include "ModuleKnob.h"
#include "components/Display.h"
#include "components/LangTooltipWindow.h"
#include "components/Meters.h"
#include "components/SegmentedChoice.h"
#include "components/SlopeView.h"
#include "components/TimingView.h"
#include "components/TitleButton.h"
#include "look/TolvekLookAndFeel.h"
#include "processor/TolvekAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <initializer_list>
#include <memory>

// True when something can add to the LIMITER's output after its ceiling:
// routing PARALLEL with a LIMITER in either module, or SERIES with the
// LIMITER in A and not in B.
[[nodiscard]] bool needsLimiterWarning (const TolvekAudioProcessor& processor);

// Everything inside the plug-in window, always laid out in a 900 x 640 design
// space; the editor scales it as a whole. Message thread only.
//
// Declaration order is construction order: the look and feel outlives every
// child, and each attachment is destroyed before the control it serves.
// Members are public so that the panel, timer and preset code and the tests
// can reach them.
class TolvekContent : public juce::Component,
                      public juce::Timer
{
public:
    static constexpr int designWidth = 900;
    static constexpr int designHeight = 640;

    explicit TolvekContent (TolvekAudioProcessor& processorToUse);
    ~TolvekContent() override;

    // Starts a new undo transaction on every press anywhere in the editor.
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    // Ctrl+Z undo, Ctrl+Shift+Z and Ctrl+Y redo.
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void timerCallback() override;

    // Click actions.
    void moduleSelectorClicked (int module);
    void undoClicked();
    void redoClicked();
    void compareAClicked();
    void compareBClicked();
    void copySlotClicked();
    void languageClicked();
    void hintsClicked();
    void presetsButtonClicked();
    void titleButtonClicked();

    // Meter callbacks.
    void metersResetClicked();
    void lufsModeChanged (int mode);
    void meterRangeChanged (int range);

    // Creates or deletes the tooltip window.
    void setHintsEnabled (bool on);

    // About panel.
    void showAboutPanel();

    // Presets menu and save dialog.
    void showPresetsMenu();
    void presetsMenuItemChosen (int result, const juce::Array<juce::File>& files, const juce::File& folder);
    void savePresetChosen (const juce::FileChooser& chooser);

    // Module knob panel.
    void buildModulePanel (int module);
    void makeKnobRow (ModuleKnobRow& row, int module, std::initializer_list<ModuleKnobSpec> specs);
    void layoutKnobRow (const ModuleKnobRow& row, juce::Rectangle<int>& area, bool visible);
    [[nodiscard]] int getRowWidth (const ModuleKnobRow& row) const;
    void updateModulePanel();
    void setEditedModule (int module);
    [[nodiscard]] juce::RangedAudioParameter* getModuleParameter (int parameterIndex) const;
    void switchParameterOff (const juce::String& id);
    [[nodiscard]] bool isVcaFree (int module) const;

    // The VCA rules and the view handles' converters of one module.
    [[nodiscard]] double snapVcaAttack (int module, double ms) const;
    [[nodiscard]] double snapVcaRelease (int module, double ms) const;
    void onVcaFreeClicked (int module, juce::Button& freeToggle, SnapSlider& attackKnob, SnapSlider& releaseKnob);
    void onVcaAutoClicked (int module, juce::Button& autoToggle, SnapSlider& attackKnob, SnapSlider& releaseKnob);
    [[nodiscard]] float optoThresholdToParam (int module, double thresholdDb) const;
    [[nodiscard]] float optoSecondThresholdToParam (int module, double thresholdDb) const;
    [[nodiscard]] float vcaAttackToParam (int module, double ms) const;
    [[nodiscard]] float vcaReleaseToParam (int module, double ms) const;
    [[nodiscard]] bool isVcaReleaseDraggable (int module) const;

    TolvekAudioProcessor& processor;
    TolvekLookAndFeel lookAndFeel;

    SegmentedChoice routingChoice;
    SegmentedChoice ditherChoice;
    juce::Slider blendSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> blendAttachment;
    juce::TextButton bypassButton { "BYPASS" };
    juce::TextButton safetyButton { "SAFETY" };
    juce::TextButton presetsButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> safetyAttachment;
    juce::TextButton selectorA { "A" };
    juce::TextButton selectorB { "B" };
    std::array<juce::TextButton*, 2> selectors { &selectorA, &selectorB };  // 0 = A, 1 = B
    std::array<std::unique_ptr<SegmentedChoice>, 2> modeChoices;

    Display display;
    Meters meters;
    TimingView timingView;
    SlopeView slopeView;

    juce::Label warningLabel;
    juce::TextButton undoButton { "UNDO" };
    juce::TextButton redoButton { "REDO" };
    juce::TextButton compareAButton { "A" };
    juce::TextButton compareBButton { "B" };
    juce::TextButton copyButton;
    juce::TextButton languageButton;
    juce::TextButton hintsButton { "?" };

    std::unique_ptr<LangTooltipWindow> tooltipWindow;  // only while hints are on
    std::unique_ptr<juce::Drawable> logo;              // empty when the emblem does not parse
    std::unique_ptr<juce::AlertWindow> aboutPanel;
    TitleButton titleButton;

    std::array<std::array<ModuleKnobRow, 7>, 2> knobRows;  // [module][mode]
    std::array<ModuleKnobRow, 2> commonRows;               // [module]

    // Layout rectangles in design pixels; the heading areas are written by
    // updateModulePanel.
    juce::Rectangle<int> titleArea;
    juce::Rectangle<int> blendArea;
    juce::Rectangle<int> modeRowArea;
    juce::Rectangle<int> commonRowArea;
    juce::Rectangle<int> modeHeadingArea;
    juce::Rectangle<int> commonHeadingArea;
    juce::Rectangle<int> ditherCaptionArea;

    int editedModule = 0;   // 0 = A, 1 = B
    int shownMode = -1;     // mode the panel was last built for
    int shownRouting = -1;  // routing the panel was last built for
    int pulseTick = 0;      // warning label pulse

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvekContent)
};
