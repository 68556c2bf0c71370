#pragma once
// The signature file and the two cache files: read whole, written whole as one value and CR LF.
// Failures are thrown as PemlynError with the number the boxes show.
#include "core/error.h"
#include "core/replacefile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace pemlyn {

// Nothing larger is read: a signature file is a few lines, and a huge file chosen by mistake must
// not freeze the program.
constexpr qint64 kMaxTextFileBytes = 1024 * 1024;

// A file refused for its content (too large, not text); `reason` completes "The file <path> ".
class TextFileRefused : public PemlynError {
  public:
    TextFileRefused(int number, QString reason) : PemlynError(number, reason), reason_(std::move(reason)) {}
    const QString& reason() const { return reason_; }

  private:
    QString reason_;
};

// Text as the files hold it: UTF-8, and bytes that are not valid UTF-8 are taken as Windows-1252 so
// that files of the old program read correctly.
QString DecodeFileText(const QByteArray& bytes);
QByteArray EncodeFileText(const QString& text);
// The two halves of that choice, for readers that decide once for a whole file read in parts.
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off sequence.
bool IsValidUtf8(const QByteArray& bytes);
QString DecodeWindows1252(const QByteArray& bytes);
// The text in Windows-1252 (the 8-bit code page of the old program's files); empty when a
// character has no byte there.
std::optional<QByteArray> ToWindows1252(const QString& text);

// The file's bytes as they are, with the limits and checks of ReadTextFile (size, plain file; NUL
// bytes are allowed here).
QByteArray ReadFileBytes(const QString& path);
// Replaces the whole file by `bytes`, as WriteTextFile does (the same guarantees and numbers).
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// Reads the whole file, line breaks included. Refuses files over kMaxTextFileBytes and files holding
// NUL bytes (binary data).
QString ReadTextFile(const QString& path);

// Reads a cache file back: the text less exactly one final CR LF, so it gives back what was written.
QString ReadCacheFile(const QString& path);

// Why `value` cannot be written as a text file that ReadTextFile reads back ("is larger than 1 MB",
// "holds a NUL character"); empty when it can.
QString TextFileProblem(const QString& value);

// Replaces the whole file by `value` followed by CR LF, through ReplaceFileWhole: never empty or
// half-written, a symbolic link followed, the old permissions kept. On failure the old content stays
// and the error is thrown with its number (core/replacefile.h); 7 (TextFileRefused) for a value with
// a TextFileProblem.
void WriteTextFile(const QString& path, const QString& value);

// WriteTextFile's first step.
std::unique_ptr<PendingFile> PrepareTextFile(const QString& path, const QString& value);

// A cache the program makes again from the signature file and the settings: written as WriteTextFile
// writes it, but renamed without waiting for the disk (Durability::Renamed), and not written at all
// when it holds `value` already.
void WriteCacheFile(const QString& path, const QString& value);
// WriteCacheFile's first step; null when the file holds `value` already.
std::unique_ptr<PendingFile> PrepareCacheFile(const QString& path, const QString& value);

}  // namespace pemlyn
