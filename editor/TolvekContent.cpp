/*
 * Builds the editor's whole interface at its fixed design size and wires it to the processor.
 * Global controls, meter settings and the two modules' selectors and mode choices bind to the
 * parameter tree through attachments or callbacks, and each module panel comes from
 * buildModulePanel. The A/B selectors form one radio group that sets editedModule, which
 * updateModulePanel shows. Every mouse press anywhere begins a new undo transaction, and the Ctrl
 * shortcuts drive the same undo manager as the buttons. The constructor and destructor raise and
 * lower the processor's open-editor count as a pair, and tooltips exist only while setHintsEnabled
 * keeps a tooltip window alive.
 */
#include "TolvekContent.h"

#include "Bilingual.h"
#include "UserSettings.h"
#include "look/Palette.h"
#include "look/UiFont.h"

#include <BinaryData.h>

namespace
{
// About 30 timer callbacks per second.
constexpr int timerIntervalMs = 33;
// Both module selectors share this nonzero id, so turning one on turns the other off.
constexpr int selectorRadioGroup = 1;

// Tooltips of the content's own controls, Spanish first (UTF-8).
const char* const warningTipEs = "Hay un LIMITER, pero algo suena después de él o a la vez (está en paralelo, o va antes de un compresor). Lo que se sume después puede pasar de su techo. Para que el techo se cumpla, pon el LIMITER en el módulo B con el enrutado en SERIES.";
const char* const warningTipEn = "There is a LIMITER, but something plays after it or alongside it (it is in parallel, or sits before a compressor). Whatever is added afterwards can exceed its ceiling. For the ceiling to hold, put the LIMITER in module B with SERIES routing.";
const char* const presetsTipEs = "Presets: los tuyos, guardar y volver a los valores de inicio.";
const char* const presetsTipEn = "Presets: your own, save, and back to the default settings.";
const char* const safetyTipEs = "Limitador de seguridad: un techo fijo a 0 dB al final de todo, para que un mando mal puesto no te reviente los oídos ni los altavoces. Encendido no hace nada mientras no te pases. Apágalo solo si sabes que no lo necesitas.";
const char* const safetyTipEn = "Safety limiter: a fixed 0 dB ceiling at the very end, so a badly set knob cannot blow your ears or your speakers. While on, it does nothing unless you go over. Turn it off only if you know you do not need it.";
const char* const selectorTipEs = "Edita este módulo. A y B son dos compresores completos; arriba eliges si suena solo A, los dos en serie o en paralelo.";
const char* const selectorTipEn = "Edit this module. A and B are two complete compressors; above you choose whether A plays alone, both in series, or in parallel.";
const char* const modeTipEs = "Tipo de compresor de este módulo. Cada modo tiene sus propios mandos y recuerda sus ajustes.\nDIGITAL: limpio y preciso. OPTO: suave, un solo mando. VARI-MU: válvulas, pegamento. FET: rápido y agresivo. VCA: compresor de bus. PWM: muy rápido. LIMITER: techo true peak.";
const char* const modeTipEn = "Compressor type for this module. Each mode has its own controls and remembers its settings.\nDIGITAL: clean and precise. OPTO: smooth, one knob. VARI-MU: tubes, glue. FET: fast and aggressive. VCA: bus compressor. PWM: very fast. LIMITER: true peak ceiling.";
const char* const undoTipEs = "Deshacer (Ctrl+Z).";
const char* const undoTipEn = "Undo (Ctrl+Z).";
const char* const redoTipEs = "Rehacer (Ctrl+Y).";
const char* const redoTipEn = "Redo (Ctrl+Y).";
const char* const compareTipEs = "Compara dos ajustes completos del plugin: A y B. Cada uno guarda todo lo que ves (no son los módulos A y B de arriba).";
const char* const compareTipEn = "Compare two complete plugin settings: A and B. Each one stores everything you see (not the A and B modules above).";
const char* const copyTipEs = "Copia el ajuste actual al otro.";
const char* const copyTipEn = "Copy the current setting to the other one.";
const char* const languageTipEs = "Idioma de la ayuda: español / inglés.";
const char* const languageTipEn = "Help language: Spanish / English.";
const char* const hintsTipEs = "Enciende o apaga estas ayudas.";
const char* const hintsTipEn = "Turn these hints on or off.";
const char* const routingTipEs = "Cómo se conectan los dos módulos.\nSINGLE: solo suena A.\nSERIES: A y después B (por ejemplo compresor y limitador).\nPARALLEL: A y B a la vez, mezclados con el deslizador.";
const char* const routingTipEn = "How the two modules are connected.\nSINGLE: only A plays.\nSERIES: A, then B (for example compressor then limiter).\nPARALLEL: A and B at once, blended with the slider.";
const char* const blendTipEs = "Mezcla entre el módulo A y el B cuando están en PARALLEL.";
const char* const blendTipEn = "Balance between module A and module B when they are in PARALLEL.";
const char* const bypassTipEs = "Deja pasar la señal sin procesar. La latencia se mantiene, así que puedes comparar sin saltos.";
const char* const bypassTipEn = "Passes the signal unprocessed. Latency is kept, so you can compare without jumps.";
const char* const ditherTipEs = "Dither: ruido muy bajo que evita la distorsión al reducir a 16 o 24 bits. Actívalo solo si Tolvek es lo último de la cadena y vas a exportar a esa profundidad.";
const char* const ditherTipEn = "Dither: very low noise that prevents distortion when reducing to 16 or 24 bits. Turn it on only if Tolvek is last in the chain and you are exporting at that bit depth.";
const char* const displayTipEs = "Izquierda: la curva del módulo que editas (entrada en horizontal, salida en vertical) con el nivel actual marcado.\nDerecha: cuánto reduce cada módulo a lo largo del tiempo.\nSi aparece el aviso rojo, la salida estaba pasando de 0 dB y el limitador de seguridad la está recortando: baja la ganancia de salida.";
const char* const displayTipEn = "Left: the curve of the module you are editing (input across, output up) with the current level marked.\nRight: how much each module reduces over time.\nIf the red warning shows, the output was going over 0 dB and the safety limiter is catching it: lower the output gain.";
const char* const metersTipEs = "IN: pico de entrada. GR: reducción de A y B. OUT TP: pico real de salida.\nLUFS: elige la lectura con las letras. M = momentánea (400 ms), S = corto plazo (3 s), I = integrada (todo desde el último reinicio).\nSCALE: cuántos dB caben en las barras de nivel; la reducción usa la mitad (con 24, de 0 a -12).\nUn clic en el resto pone las lecturas a cero.";
const char* const metersTipEn = "IN: input peak. GR: reduction of A and B. OUT TP: output true peak.\nLUFS: pick the reading with the letters. M = momentary (400 ms), S = short-term (3 s), I = integrated (everything since the last reset).\nSCALE: how many dB fit in the level bars; reduction uses half (with 24, 0 to -12).\nClick elsewhere to reset the readings.";
} // namespace

TolvekContent::TolvekContent (TolvekAudioProcessor& processorToUse)
    : processor (processorToUse),
      routingChoice (processorToUse.parameters, "routing", Palette::text),
      ditherChoice (processorToUse.parameters, "dither", Palette::text)
{
    // Set first so every child added below draws with this look and feel; the destructor clears it
    // last.
    setLookAndFeel (&lookAndFeel);
    // Needed for keyPressed to receive the Ctrl shortcuts.
    setWantsKeyboardFocus (true);

    // The audio thread measures true peak and loudness only while an editor is open.
    processor.openEditorCount.fetch_add (1);

    addAndMakeVisible (routingChoice);
    addAndMakeVisible (ditherChoice);
    addAndMakeVisible (display);
    addAndMakeVisible (meters);
    // slopeView, the warning label and each mode choice are added hidden and appear only when
    // something calls setVisible on them.
    addChildComponent (slopeView);
    addAndMakeVisible (timingView);
    addChildComponent (warningLabel);

    warningLabel.setFont (uiFont (10.5f));
    warningLabel.setColour (juce::Label::textColourId, Palette::white);
    warningLabel.setJustificationType (juce::Justification::centred);
    warningLabel.setTooltip (bilingual (warningTipEs, warningTipEn));

    // lufsMode and meterRange are read back from the state tree, where lufsModeChanged and
    // meterRangeChanged store them, so a reopened editor shows the same meter settings.
    auto& state = processor.parameters.state;
    meters.onReset = [this] { metersResetClicked(); };
    meters.lufsMode = Meters::lufsModeFromProperty (state.getProperty ("lufsMode"));
    meters.onLufsModeChange = [this] (int mode) { lufsModeChanged (mode); };
    meters.range = Meters::rangeFromProperty (state.getProperty ("meterRange"));
    meters.onRangeChange = [this] (int range) { meterRangeChanged (range); };

    blendSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    blendSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (blendSlider);
    // The attachment sets the slider to the blend parameter's current value and keeps the two in
    // sync.
    blendAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, "blend", blendSlider);

    addAndMakeVisible (presetsButton);
    presetsButton.onClick = [this] { presetsButtonClicked(); };
    presetsButton.setTooltip (bilingual (presetsTipEs, presetsTipEn));

    bypassButton.setClickingTogglesState (true);
    // Bypass shows red when on, in both its fill and its text.
    bypassButton.setColour (juce::TextButton::buttonOnColourId, Palette::red);
    bypassButton.setColour (juce::TextButton::textColourOnId, Palette::red);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, "bypass", bypassButton);

    safetyButton.setClickingTogglesState (true);
    addAndMakeVisible (safetyButton);
    safetyAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, "guard", safetyButton);
    safetyButton.setTooltip (bilingual (safetyTipEs, safetyTipEn));

    // Both modules get the same wiring; only the colour, the mode parameter id and the captured
    // index differ.
    for (int module = 0; module < 2; ++module)
    {
        const auto colour = Palette::moduleColour (module);
        auto& selector = *selectors[(size_t) module];

        selector.setClickingTogglesState (true);
        selector.setRadioGroupId (selectorRadioGroup);
        selector.setColour (juce::TextButton::buttonOnColourId, colour);
        selector.setColour (juce::TextButton::textColourOnId, colour);
        // module is captured by value, so each selector reports its own index.
        selector.onClick = [this, module] { moduleSelectorClicked (module); };
        selector.setTooltip (bilingual (selectorTipEs, selectorTipEn));
        addAndMakeVisible (selector);

        auto& modeChoice = modeChoices[(size_t) module];
        // Module A's mode parameter has the unprefixed id, and module B's has the b_ prefix.
        modeChoice = std::make_unique<SegmentedChoice> (processor.parameters, module == 0 ? "mode" : "b_mode", colour);
        modeChoice->setTooltip (bilingual (modeTipEs, modeTipEn));
        addChildComponent (*modeChoice);

        // Runs once per module, after that module's selector and mode choice exist.
        buildModulePanel (module);
    }

    // editedModule is 0 already: no action needed.
    selectorA.setToggleState (true, juce::dontSendNotification);

    for (auto* button : { &undoButton, &redoButton, &compareAButton, &compareBButton, &copyButton, &languageButton, &hintsButton })
        addAndMakeVisible (*button);

    undoButton.onClick = [this] { undoClicked(); };
    redoButton.onClick = [this] { redoClicked(); };
    compareAButton.onClick = [this] { compareAClicked(); };
    compareBButton.onClick = [this] { compareBClicked(); };
    copyButton.onClick = [this] { copySlotClicked(); };
    languageButton.onClick = [this] { languageClicked(); };

    hintsButton.setClickingTogglesState (true);
    // Shows the stored hints setting without firing onClick, so nothing is written back during
    // construction.
    hintsButton.setToggleState (areHintsShown(), juce::dontSendNotification);
    hintsButton.onClick = [this] { hintsClicked(); };

    undoButton.setTooltip (bilingual (undoTipEs, undoTipEn));
    redoButton.setTooltip (bilingual (redoTipEs, redoTipEn));
    compareAButton.setTooltip (bilingual (compareTipEs, compareTipEn));
    compareBButton.setTooltip (bilingual (compareTipEs, compareTipEn));
    copyButton.setTooltip (bilingual (copyTipEs, copyTipEn));
    languageButton.setTooltip (bilingual (languageTipEs, languageTipEn));
    hintsButton.setTooltip (bilingual (hintsTipEs, hintsTipEn));
    routingChoice.setTooltip (bilingual (routingTipEs, routingTipEn));
    blendSlider.setTooltip (bilingual (blendTipEs, blendTipEn));
    bypassButton.setTooltip (bilingual (bypassTipEs, bypassTipEn));
    ditherChoice.setTooltip (bilingual (ditherTipEs, ditherTipEn));
    display.setTooltip (bilingual (displayTipEs, displayTipEn));
    meters.setTooltip (bilingual (metersTipEs, metersTipEn));

    // The logo is parsed from the embedded SVG; createFromImageData gives nullptr if the data
    // cannot be read.
    logo = juce::Drawable::createFromImageData (BinaryData::Emblem_svg, (size_t) BinaryData::Emblem_svgSize);

    titleButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (titleButton);
    titleButton.onClick = [this] { titleButtonClicked(); };

    // Every press anywhere inside reaches mouseDown: it closes the undo step.
    addMouseListener (this, true);

    // Creates the tooltip window now when hints are on, matching the button state set above.
    setHintsEnabled (areHintsShown());

    // The content always lays out at this design size; the editor window scales it with a
    // transform.
    setSize (designWidth, designHeight);
    // Started last, once every child and callback exists.
    startTimer (timerIntervalMs);
}

TolvekContent::~TolvekContent()
{
    // The listener added in the constructor is removed and the timer stopped before any member
    // goes away.
    removeMouseListener (this);
    stopTimer();
    aboutPanel.reset();
    // Balances the increment in the constructor, so the count returns to zero once every editor is
    // closed.
    processor.openEditorCount.fetch_sub (1);
    // The tooltip window was given this content's look and feel, so it is destroyed before
    // setLookAndFeel (nullptr) and before that look-and-feel member itself.
    tooltipWindow.reset();
    setLookAndFeel (nullptr);
}

void TolvekContent::mouseDown (const juce::MouseEvent&)
{
    // Presses on any child reach here too, through the listener added in the constructor. Each
    // press starts a new undo transaction, so the parameter changes of one gesture undo as one
    // step.
    processor.undoManager.beginNewTransaction();
}

bool TolvekContent::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    // Without Ctrl the key is left unhandled, so it can go on to other components or the host.
    if (! modifiers.isCtrlDown())
        return false;

    // Letters arrive in either case: X11 reports Ctrl+Z as 'z' and
    // Ctrl+Shift+Z as 'Z'.
    switch (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode())))
    {
        // Ctrl+Shift+Z and Ctrl+Y both redo; plain Ctrl+Z undoes.
        case 'Z':
            if (modifiers.isShiftDown())
                processor.undoManager.redo();
            else
                processor.undoManager.undo();
            return true;

        case 'Y':
            processor.undoManager.redo();
            return true;

        default:
            return false;
    }
}

// The check keeps editedModule at the module whose selector ends up on.
void TolvekContent::moduleSelectorClicked (int module)
{
    // The radio group also runs the action of the selector just turned off.
    if (! selectors[(size_t) module]->getToggleState())
        return;

    editedModule = module;
    updateModulePanel();
}

void TolvekContent::undoClicked()
{
    processor.undoManager.undo();
}

void TolvekContent::redoClicked()
{
    processor.undoManager.redo();
}

void TolvekContent::compareAClicked()
{
    // Slots 0 and 1 are whole-plugin settings, independent of modules A and B.
    processor.switchSettingsSlot (0);
}

void TolvekContent::compareBClicked()
{
    processor.switchSettingsSlot (1);
}

void TolvekContent::copySlotClicked()
{
    processor.copySettingsToOtherSlot();
}

void TolvekContent::languageClicked()
{
    // Flips the stored help language, which decides which half bilingualHalf returns for a
    // bilingual text.
    setEnglishHelp (! isEnglishHelp());
    repaint();
}

void TolvekContent::hintsClicked()
{
    // Both stores the setting for later editors and applies it now.
    setHintsShown (hintsButton.getToggleState());
    setHintsEnabled (hintsButton.getToggleState());
}

void TolvekContent::setHintsEnabled (bool on)
{
    // Turning hints off destroys the tooltip window, which removes every tooltip. Turning them on
    // while a window exists keeps that window.
    if (! on)
    {
        tooltipWindow.reset();
        return;
    }

    if (tooltipWindow != nullptr)
        return;

    // With a nullptr parent the window is not a child of this content, so it does not inherit the
    // content's look and feel and is given it explicitly.
    tooltipWindow = std::make_unique<LangTooltipWindow> (nullptr, 600);
    tooltipWindow->setLookAndFeel (&lookAndFeel);
}

void TolvekContent::metersResetClicked()
{
    // Only raises the processor's atomic request flag; repeated clicks before it is cleared leave
    // it true and count as one request.
    processor.resetLoudnessRequested.exchange (true);
}

void TolvekContent::lufsModeChanged (int mode)
{
    // Stored in the state tree, where the constructor reads it back for the next editor.
    processor.setStateProperty ("lufsMode", mode);
}

void TolvekContent::meterRangeChanged (int range)
{
    // Same as lufsModeChanged, for the meter range.
    processor.setStateProperty ("meterRange", range);
}
