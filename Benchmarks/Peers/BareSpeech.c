/* The bare peer of speech: libespeak-ng synthesising synchronously into one pulse stream made
 * with the simple API and its default buffering, on the server PULSE_SERVER names. It
 * initialises both, says "ready", then speaks each line read on standard input and says "done"
 * once the stream has played it.
 *
 * Usage: BareSpeech OUTPUT VOICE WORDS-A-MINUTE
 */
#include <espeak-ng/speak_lib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static pa_simple* stream;

static int Samples(short* samples, int count, espeak_EVENT* events)
{
    (void)events;
    if (samples && count > 0 && pa_simple_write(stream, samples, (size_t)count * sizeof(short), NULL) < 0)
        return 1;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        fprintf(stderr, "usage: BareSpeech OUTPUT VOICE WORDS-A-MINUTE\n");
        return 2;
    }
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, NULL, 0);
    if (rate <= 0 || espeak_SetVoiceByName(argv[2]) != EE_OK)
        return 3;
    espeak_SetParameter(espeakRATE, atoi(argv[3]), 0);
    espeak_SetSynthCallback(Samples);
    const pa_sample_spec spec = {PA_SAMPLE_S16NE, (uint32_t)rate, 1};
    int error = 0;
    stream = pa_simple_new(NULL, "BareSpeech", PA_STREAM_PLAYBACK, argv[1], "Speech", &spec, NULL, NULL, &error);
    if (!stream)
    {
        fprintf(stderr, "pulse: %s\n", pa_strerror(error));
        return 4;
    }
    printf("ready\n");
    fflush(stdout);
    char line[4096];
    while (fgets(line, sizeof line, stdin))
    {
        line[strcspn(line, "\n")] = 0;
        espeak_Synth(line, strlen(line) + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO | espeakENDPAUSE, NULL, NULL);
        pa_simple_drain(stream, NULL);
        printf("done\n");
        fflush(stdout);
    }
    pa_simple_free(stream);
    espeak_Terminate();
    return 0;
}
