"""Speech by SVOX Pico (libttspico, Debian's non-free section), driven
through its library: the package's own pico2wave reads its voices only from
/usr/share/pico/lang, and the cook runs Pico unpacked into its cache rather
than installed (fetch_pico in cook.sh).

    python3 pico.py ROOT LANG TEXT OUT.wav     (ROOT: where the packages were unpacked)

Writes 16-bit mono PCM at 16 kHz, the engine's own rate.
"""

import ctypes
import os
import sys
import wave

# The voices of each game language Pico speaks: (text analysis, signal generation) files.
VOICES = {
    "en": ("en-GB_ta.bin", "en-GB_kh0_sg.bin"),
    "de": ("de-DE_ta.bin", "de-DE_gl0_sg.bin"),
    "es": ("es-ES_ta.bin", "es-ES_zl0_sg.bin"),
    "fr": ("fr-FR_ta.bin", "fr-FR_nk0_sg.bin"),
}
RATE = 16000
LIB = "usr/lib/libttspico.so.0"  # linked there by fetch_pico from its multiarch folder
LANG_DIR = "usr/share/pico/lang"
MEMORY = 2500000
STEP_BUSY = 201


def available(root):
    return bool(root) and os.path.isfile(os.path.join(root, LIB)) and all(
        os.path.isfile(os.path.join(root, LANG_DIR, f)) for v in VOICES.values() for f in v)


def speak(root, lang, text, out):
    """Speaks `text` in `lang` into the WAV file `out`."""
    lib = ctypes.CDLL(os.path.join(root, LIB))
    memory = ctypes.create_string_buffer(MEMORY)
    system = ctypes.c_void_p()

    def ok(status, what):
        if status != 0:
            raise RuntimeError("pico: %s failed (%d)" % (what, status))

    ok(lib.pico_initialize(memory, ctypes.c_uint32(MEMORY), ctypes.byref(system)), "initialize")
    try:
        names = []
        for f in VOICES[lang]:
            res = ctypes.c_void_p()
            ok(lib.pico_loadResource(system, os.path.join(root, LANG_DIR, f).encode(), ctypes.byref(res)),
               "loading " + f)
            name = ctypes.create_string_buffer(200)
            ok(lib.pico_getResourceName(system, res, name), "naming " + f)
            names.append(name.value)
        voice = b"PicoVoice"
        ok(lib.pico_createVoiceDefinition(system, voice), "voice")
        for n in names:
            ok(lib.pico_addResourceToVoiceDefinition(system, voice, n), "voice resource")
        engine = ctypes.c_void_p()
        ok(lib.pico_newEngine(system, voice, ctypes.byref(engine)), "engine")
        data = text.encode("utf-8") + b"\0"
        pcm = bytearray()
        buf = ctypes.create_string_buffer(2048)
        got, kind, put = ctypes.c_int16(), ctypes.c_int16(), ctypes.c_int16()
        while data:
            ok(lib.pico_putTextUtf8(engine, data, ctypes.c_int16(len(data)), ctypes.byref(put)), "text")
            data = data[put.value:]
            while True:
                status = lib.pico_getData(engine, buf, ctypes.c_int16(len(buf)), ctypes.byref(got), ctypes.byref(kind))
                pcm += buf.raw[:got.value]
                if status != STEP_BUSY:
                    break
        lib.pico_disposeEngine(system, ctypes.byref(engine))
    finally:
        lib.pico_terminate(ctypes.byref(system))
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(pcm))


if __name__ == "__main__":
    speak(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4])
