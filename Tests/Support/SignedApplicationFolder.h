// Application folders ("Quavrel.app") as the update installer meets them, built in temporary
// places and signed by scripts/sign-update.py with keys made for this test process.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace SignedApplicationFolder
{
// A private Ed25519 key in PEM form, made on first use (`which` picks one of several distinct
// keys), and its public half.
QString SigningKey(int which = 0);
QByteArray PublicKey(int which = 0);

// Writes a small folder: bin/quavrel-engine, share/quavrel/readme.txt, a link inside it and
// Contents/Info.plist with `identifier` and `version`.
bool Make(const QString& folder, const QString& identifier = QStringLiteral("com.tollmere.quavrel.editor"),
          const QString& version = QStringLiteral("11.0"));
// Signs `folder` with key `which`, writing its public half into the folder first when asked.
bool Sign(const QString& folder, int which = 0, bool withPublicKey = true);

// Runs a program to its end; true when it exited with status 0. Its output (both channels) goes
// to `output` when given.
bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr);
// scripts/sign-update.py of this checkout.
QString SignScript();
} // namespace SignedApplicationFolder
