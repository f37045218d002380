#pragma once

#include "platform/failure.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string_view>

namespace quillfen {

// A failure of an output: "<cause>: '<name>'", and the cause alone for
// callers that word their own message.
class OutputFailure : public Failure
{
public:
    OutputFailure(const QString &cause, const QString &name)
        : Failure(QStringLiteral("%1: '%2'").arg(cause, name)), m_cause(cause)
    { }
    const QString &cause() const noexcept { return m_cause; }

private:
    QString m_cause;
};

// Where every writer puts its bytes. Written only through write(), so a
// test can collect them in memory.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    // All of it or a Failure with the cause.
    virtual void write(const char *data, size_t size) = 0;
    void write(std::string_view text) { write(text.data(), text.size()); }
    // A person reads it: writers then show control characters escaped.
    virtual bool isTerminal() const { return false; }
};

// One file, standard output or a device that a save or a run writes to, and
// everything that makes the write tell the truth: each write, the sync and
// the close are checked, and a failure throws "<cause>: '<name>'".
//
// A regular file (new, or reached through symlinks) is written under an
// unpredictable temporary name beside it and renamed into place only by
// commit(); an output dropped before that removes its temporary file and
// leaves the earlier file as it was. A folder that takes no new files but
// holds a writable file gets that file overwritten in place, after the new
// content is complete elsewhere and its space is reserved. Devices, FIFOs
// and standard output are written as they are.
class Output final : public ByteSink
{
public:
    // "-" is standard output. shown names the output in messages.
    static std::unique_ptr<Output> open(const QByteArray &nativePath, const QString &shown);
    static std::unique_ptr<Output> standardOutput();
    // A new file in folder that never replaces one: at commit it takes the
    // first free name of stem + extension, then "stem (2)" + extension, ...
    static std::unique_ptr<Output> create(const QString &folder, const QString &stem, const QString &extension);

    ~Output() override;
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    using ByteSink::write;
    void write(const char *data, size_t size) override;
    bool isTerminal() const override;

    // A path at which a library that opens its file by name writes this
    // output's content; it replaces whatever was written so far.
    QByteArray libraryPath() const;

    // Makes the content the output's: synced, closed and in place. Throws
    // and leaves the earlier file when any of that fails.
    void commit();

    // The file written, once committed (create() picks it only then).
    QString fileName() const { return m_shown; }

    struct State;

private:
    explicit Output(std::unique_ptr<State> state, QString shown);
    [[noreturn]] void fail(int error) const;
    // The steps of commit, one for each kind of output.
    void commitNewFile();
    void commitInPlace();
    void commitSpecial();
    void commitStandardOutput();
    void discard() noexcept;

    std::unique_ptr<State> m_state;
    QString m_shown;
};

// To be called first in main. A standard stream the process was started
// without (>&-) would be taken by the next file opened, and names written
// to "standard output" would land in it: each closed one is held by
// /dev/null opened for reading, and standard output is then known closed.
void holdStandardStreams();

// Standard output for the command line's short texts (help, reports):
// written at once, and a failure is a Failure like any output's.
void writeStandardOutput(std::string_view text);

} // namespace quillfen
