// Downloads of OCR language data: one file at a time on the queue
// "com.tollmere.quavrel.TesseractDownload", each subpath at most once per run, the index first.
// A requested file gets an empty placeholder at once (it reads as downloading) and is replaced
// by the inflated download; a failed fetch leaves the placeholder, which the next start queues
// again. The server's base address is the engine preference "TesseractDataURL"; there is no
// built-in host.
//
// Notifications: in, QV_TesseractRequestDownload {Language}; out, from the main thread,
// QV_TesseractUpdateMenuTitle and QV_TesseractUpdateIndex {Index}.
//
// In the editor the same calls are the editor's half: Start reads the index (the data folder's,
// else the built-in one) and follows the engine's QV_TesseractUpdateIndex; Download asks the
// engine for a file and waits up to about a second, on the main thread, for its placeholder to
// appear; nothing is fetched by the editor itself.
#pragma once

#include <QString>

class TesseractDownload
{
public:
    // Engine start: reads the index, queues interrupted downloads again and starts observing
    // requests. Runs once.
    static void Start();
    // Asks for the data file of "Category/short"; any thread.
    static void Download(const QString& language);
    // Engine quit: no further fetch starts and completed ones are not written.
    static void Finish();

    // The index text as last read or downloaded.
    static QString IndexText();
    // The same, after Start.
    static QString Index();
    // Whether `language` may be asked for: Languages or Scripts, a slash, and a plain name.
    static bool IsDownloadableLanguage(const QString& language);

    // Tests: waits until the queue and the main-thread writes it asked for are done.
    static bool IsIdle();
    // Tests: as a fresh engine run (waits for the queue first).
    static void ResetForTesting();
};
