/*
 * Holds the editor's UTF-8 texts in one table laid out as HelpTexts.h describes: seven COLOR knob
 * captions by mode, seven mode-row headings by mode, then a Spanish and an English hint for each
 * of the 46 per-module parameters. The table is read only by position, through helpTexts[mode],
 * helpTexts[7 + mode] and helpTextIndexOfParameter, so the order of entries is the whole contract.
 * DIGITAL and LIMITER both show the plain COLOR caption, at 0 and 6. Parameters whose hints read
 * alike, such as the several output gains, still keep a pair each, because a shared entry would
 * shift every later index.
 */
#include "HelpTexts.h"

// The size comes from numHelpTexts, and 7 + 7 + 2 × 46 = 106 fills it exactly. One string too many
// fails to compile. One too few still compiles, leaving the last pointer null and every later hint
// one slot early. Pair i starts at 14 + 2i, so the fourth pair, under color, sits at 20 (Spanish)
// and 21 (English). The middle dot in the headings and the Spanish accents take several bytes each
// in UTF-8, so a reader has to decode them as UTF-8 rather than count bytes as characters. Both
// consts keep the table and its pointers fixed for the whole run.
const char* const helpTexts[numHelpTexts] = {
    // COLOR knob captions, per mode
    "COLOR", "WARM TUBE", "RICH TUBE", "TRANSISTOR", "SOFT CLIP", "GENTLE", "COLOR",

    // mode-row headings, per mode
    "DIGITAL  ·  CLEAN", "OPTO", "VARI-MU", "FET", "VCA", "PWM", "LIMITER  ·  BRICKWALL TRUE PEAK",

    // mode
    "Tipo de compresor de este módulo. Cada modo tiene sus propios mandos y recuerda sus ajustes.\n"
    "DIGITAL: limpio y preciso. OPTO: suave, un solo mando. VARI-MU: válvulas, pegamento. FET: rápido y agresivo. "
    "VCA: compresor de bus. PWM: muy rápido. LIMITER: techo true peak.",
    "Compressor type for this module. Each mode has its own controls and remembers its settings.\n"
    "DIGITAL: clean and precise. OPTO: smooth, one knob. VARI-MU: tubes, glue. FET: fast and aggressive. "
    "VCA: bus compressor. PWM: very fast. LIMITER: true peak ceiling.",

    // mix
    "Mezcla entre la señal procesada y la original. A 100 % solo suena la procesada.",
    "Blend of the processed and the original signal. At 100 % only the processed signal plays.",

    // sc_hp
    "Filtro paso alto en la detección. Súbelo para que los graves no disparen la compresión.",
    "High-pass filter on the detector. Raise it so the low end does not trigger the compression.",

    // color
    "Saturación propia de este modo. A 0 % el compresor es limpio. El nombre del mando dice qué carácter añade.",
    "This mode's own saturation. At 0 % the compressor is clean. The knob's name tells you which character it adds.",

    // auto_mk
    "Compensa sola el volumen que quita la compresión.",
    "Makes up on its own the level that the compression takes away.",

    // link
    "Cuánto se unen los detectores de los dos canales. A 100 % ambos se comprimen igual y la imagen estéreo no se mueve.",
    "How much the detectors of the two channels are tied. At 100 % both are compressed alike and the stereo image stays put.",

    // chan
    "Qué parte de la señal se procesa: todo el estéreo, solo el centro (MID) o solo los lados (SIDE).",
    "Which part of the signal is processed: the whole stereo, only the centre (MID) or only the sides (SIDE).",

    // ext_sc
    "El compresor reacciona a la señal del sidechain externo en vez de a la propia. Hay que enviarle esa señal desde el DAW; sin ella no comprime.",
    "The compressor reacts to the external sidechain signal instead of its own. You must route that signal from your DAW; without it there is no compression.",

    // dig_th
    "Umbral: el nivel a partir del cual empieza a comprimir.",
    "Threshold: the level above which compression starts.",

    // dig_ratio
    "Ratio: cuánto se reduce lo que pasa del umbral. Con 4:1, de cada 4 dB por encima sale 1.",
    "Ratio: how much of what goes over the threshold is reduced. At 4:1, every 4 dB above comes out as 1.",

    // dig_att
    "Ataque: cuánto tarda en empezar a comprimir.",
    "Attack: how quickly the compression sets in.",

    // dig_rel
    "Liberación: cuánto tarda en soltar cuando la señal baja.",
    "Release: how quickly it lets go when the signal drops.",

    // dig_knee
    "Rodilla: lo suave que es la entrada en compresión alrededor del umbral. A 0 dB es brusca.",
    "Knee: how gently the compression begins around the threshold. At 0 dB it is hard.",

    // dig_mk
    "Ganancia de salida para recuperar el volumen que quita la compresión.",
    "Output gain to win back the level that the compression takes away.",

    // opto_pr
    "Cantidad de compresión: cuanto más alto, más bajo el umbral y más reduce.",
    "Amount of compression: the higher, the lower the threshold and the more it reduces.",

    // opto_gain
    "Ganancia de salida para recuperar el volumen.",
    "Output gain to win back the level.",

    // opto_limit
    "COMP comprime con suavidad; LIMIT usa una ratio alta y actúa casi como un limitador.",
    "COMP compresses gently; LIMIT uses a high ratio and acts almost like a limiter.",

    // opto_dual
    "Añade un segundo tramo de compresión, más firme, por encima del primero (2ND THRESH y 2ND RATIO).",
    "Adds a second, firmer compression section above the first one (2ND THRESH and 2ND RATIO).",

    // opto_th2
    "A cuántos dB por encima del primer umbral empieza el segundo tramo.",
    "How many dB above the first threshold the second section starts.",

    // opto_r2
    "Ratio del segundo tramo. Solo actúa si es más firme que el del primero.",
    "Ratio of the second section. It only acts when firmer than the first one.",

    // mu_in
    "Ganancia de entrada: cuanto más fuerte entra la señal, más comprime.",
    "Input gain: the hotter the signal goes in, the more it compresses.",

    // mu_th
    "Umbral: el nivel a partir del cual las válvulas empiezan a comprimir.",
    "Threshold: the level above which the tubes start compressing.",

    // mu_tc
    "Constante de tiempo, de 1 (la más rápida) a 6. Las posiciones 5 y 6 son automáticas: sueltan rápido los picos sueltos y despacio lo sostenido.",
    "Time constant, from 1 (fastest) to 6. Positions 5 and 6 are automatic: quick release on isolated peaks, slow on sustained material.",

    // mu_out
    "Ganancia de salida para recuperar el volumen.",
    "Output gain to win back the level.",

    // fet_in
    "Ganancia de entrada: el umbral es fijo, así que cuanto más subes la entrada, más comprime.",
    "Input gain: the threshold is fixed, so the more you drive the input, the more it compresses.",

    // fet_out
    "Ganancia de salida para recuperar el volumen.",
    "Output gain to win back the level.",

    // fet_att
    "Ataque, en fracciones de milisegundo: siempre muy rápido.",
    "Attack, in fractions of a millisecond: always very fast.",

    // fet_rel
    "Liberación: cuánto tarda en soltar cuando la señal baja.",
    "Release: how quickly it lets go when the signal drops.",

    // fet_ratio
    "Ratio de compresión. ALL equivale a pulsar todos los botones a la vez: agresivo y con mucho carácter.",
    "Compression ratio. ALL is all the buttons pressed at once: aggressive and full of character.",

    // vca_th
    "Umbral: el nivel a partir del cual empieza a comprimir.",
    "Threshold: the level above which compression starts.",

    // vca_ratio
    "Ratio de compresión: 2, 4 o 10 a 1.",
    "Compression ratio: 2, 4 or 10 to 1.",

    // vca_att
    "Ataque. Salta entre las posiciones clásicas; con FREE se mueve libre.",
    "Attack. Snaps to the classic positions; with FREE it moves freely.",

    // vca_rel
    "Liberación. Salta entre las posiciones clásicas; con FREE se mueve libre. Con AUTO la decide el compresor.",
    "Release. Snaps to the classic positions; with FREE it moves freely. With AUTO the compressor decides.",

    // vca_free
    "Deja mover ATTACK y RELEASE a cualquier valor en vez de saltar entre posiciones fijas. Apaga AUTO.",
    "Lets ATTACK and RELEASE take any value instead of snapping to fixed positions. Turns AUTO off.",

    // vca_auto
    "Liberación automática, dependiente de la música: rápida tras un pico suelto, lenta en pasajes densos. Apaga FREE.",
    "Automatic, programme-dependent release: fast after an isolated peak, slow on dense passages. Turns FREE off.",

    // vca_mk
    "Ganancia de salida para recuperar el volumen que quita la compresión.",
    "Output gain to win back the level that the compression takes away.",

    // pwm_th
    "Umbral: el nivel a partir del cual empieza a comprimir.",
    "Threshold: the level above which compression starts.",

    // pwm_ratio
    "Ratio: cuánto se reduce lo que pasa del umbral.",
    "Ratio: how much of what goes over the threshold is reduced.",

    // pwm_att
    "Ataque: cuánto tarda en empezar a comprimir. Puede ser muy rápido sin ensuciar el sonido.",
    "Attack: how quickly the compression sets in. It can be very fast without muddying the sound.",

    // pwm_rel
    "Liberación: cuánto tarda en soltar cuando la señal baja.",
    "Release: how quickly it lets go when the signal drops.",

    // pwm_mk
    "Ganancia de salida para recuperar el volumen que quita la compresión.",
    "Output gain to win back the level that the compression takes away.",

    // lim_gain
    "Ganancia de entrada: empuja la señal contra el techo para ganar volumen.",
    "Input gain: pushes the signal into the ceiling for more loudness.",

    // lim_ceil
    "Techo: el pico real de salida nunca pasa de este nivel.",
    "Ceiling: the output true peak never goes above this level.",

    // lim_rel
    "Liberación: cuánto tarda en soltar después de un pico.",
    "Release: how quickly it lets go after a peak.",

    // lim_look
    "Anticipación: con cuánto adelanto ve venir los picos. Más tiempo suena más suave.",
    "Lookahead: how early it sees the peaks coming. A longer time sounds smoother.",

    // lim_link
    "Cuánto se unen los dos canales. A 100 % ambos bajan igual y la imagen estéreo no se mueve.",
    "How much the two channels are tied. At 100 % both are turned down alike and the stereo image stays put.",
};
