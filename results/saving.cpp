#include "saving.h"

#include "failure.h"
#include "filesystem.h"
#include "nameresults.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace quillfen {

void writeResults(const NameResults &rows, QIODevice &device)
{
    // Blocks of rows are made into text on two threads while this one writes
    // the finished blocks in order; a file also starts going to disk block by
    // block, so its closing sync has little left to wait for. The helper stays
    // at most a few blocks ahead of the writing: a slow disk never brings the
    // whole list into memory as text.
    constexpr qsizetype kRowsABlock = 1 << 16;
    constexpr qsizetype kAhead = 4;
    const qsizetype blocks = (rows.size() + kRowsABlock - 1) / kRowsABlock;
    struct Block {
        std::string text;
        std::atomic<bool> ready{false};
    };
    std::unique_ptr<Block[]> made(new Block[size_t(blocks)]);
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> written{0};
    std::atomic<bool> helperFailed{false};
    std::exception_ptr helperFailure;
    auto finish = [&](qsizetype b) {
        made[b].ready.store(true, std::memory_order_release);
        made[b].ready.notify_one();
    };
    // Claims the next block and makes it; false when none is left.
    auto buildNext = [&](bool keepWithin) {
        const qsizetype b = next.fetch_add(1);
        if (b >= blocks)
            return false;
        for (qsizetype w = written.load(); keepWithin && b >= w + kAhead; w = written.load())
            written.wait(w);
        rows.appendUtf8Lines(b * kRowsABlock, std::min(rows.size(), (b + 1) * kRowsABlock), "\r\n", made[b].text);
        finish(b);
        return true;
    };
    std::jthread helper;
    if (blocks > 1) {
        try {
            helper = std::jthread([&] {
                try {
                    while (buildNext(true)) {
                    }
                } catch (...) {
                    // Out of memory: the writer learns of it at the block it waits for.
                    helperFailure = std::current_exception();
                    helperFailed.store(true, std::memory_order_release);
                    next.store(blocks);
                    for (qsizetype b = 0; b < blocks; ++b)
                        finish(b);
                }
            });
        } catch (const std::system_error &) {
            // No thread to be had: this one makes every block.
        }
    }
    // A failed write ends the helper after its current block.
    const auto stopHelper = qScopeGuard([&] {
        next.store(blocks);
        written.store(blocks);
        written.notify_one();
    });

    auto *file = qobject_cast<QFileDevice *>(&device);
    qint64 offset = 0;
    for (qsizetype b = 0; b < blocks; ++b) {
        while (!made[b].ready.load(std::memory_order_acquire)) {
            if (!buildNext(false))
                made[b].ready.wait(false, std::memory_order_acquire);
        }
        if (helperFailed.load(std::memory_order_acquire))
            std::rethrow_exception(helperFailure);
        // A disk that fills up takes part of a block; the next write then
        // fails and says why.
        const char *data = made[b].text.data();
        qint64 left = qint64(made[b].text.size());
        while (left > 0) {
            const qint64 done = device.write(data, left);
            if (done <= 0)
                throw Failure(device.errorString());
            data += done;
            left -= done;
        }
        if (file)
            startWriteback(int(file->handle()), offset, qint64(made[b].text.size()));
        offset += qint64(made[b].text.size());
        std::string().swap(made[b].text);
        written.store(b + 1);
        written.notify_one();
    }
}

void SaveTextFile(const NameResults &rows, const QString &path)
{
    auto failure = [&](const QString &reason) { return Failure(QStringLiteral("%1: '%2'").arg(reason, path)); };
    // Last to go: the earlier file's blocks are freed after the save returns.
    const ReplacedFile earlier(path);
    QSaveFile file(path);
    // A folder that takes no new files may still hold a results.txt the user
    // may write: that file is then overwritten in place.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that every write reports its own failure: a failed
    // flush inside commit() would pass for success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failure(file.errorString());
    try {
        writeResults(rows, file);
    } catch (const Failure &error) {
        throw failure(error.description());
    }
    if (!file.commit())
        throw failure(file.errorString());
}

std::pair<std::string_view, std::string_view> twoCellPieces(std::string_view text)
{
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return {text, {}};
    const std::string_view rest = text.substr(space + 1);
    return {text.substr(0, space), rest.substr(0, rest.find(' '))};
}

QString folderBoxText(const QString &chosen)
{
    return chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
}

QString DefaultSaveFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString home = QDir::homePath();
    // Some desktops point the desktop folder at home, or at a folder that was
    // never made; a first save must not fail on it.
    if (!desktop.isEmpty() && QDir(desktop).exists())
        return folderBoxText(desktop);
    return folderBoxText(home);
}

} // namespace quillfen
