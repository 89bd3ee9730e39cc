#pragma once

#include <QByteArray>
#include <QString>

// File names as the program keeps them. The system hands names over as bytes that are
// normally UTF-8 but need not be; a name is kept as its UTF-8 decoding in which every byte
// that is not part of valid UTF-8 stands as the lone code unit U+DC00 + byte (0xDC80 to
// 0xDCFF). So every name the system delivers survives the way to a QString and back
// unchanged, and such a path opens the file it came from.

// The kept form of a name or path given as the system's bytes.
QString fileNameFromNative(const QByteArray& bytes);

// The system's bytes of a kept name or path: the inverse of fileNameFromNative. Valid
// UTF-16 comes out as UTF-8, so for an ordinary name this is QFile::encodeName.
QByteArray nativeFileName(const QString& name);

// The name as the system's file-name decoding shows it (QFile::decodeName of its bytes): a
// byte that is not valid UTF-8 shows as U+FFFD. Ordinary names come out unchanged.
QString displayFileName(const QString& name);
