// Another process holding a document's lock while it lives (tests/document_lock_holder).
#pragma once

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace kt::test {

class LockHolder {
public:
    // Starts the holder; locked() tells whether it took the lock.
    explicit LockHolder(const QString& documentPath)
    {
        m_process.start(QStringLiteral(KT_LOCK_HOLDER), {documentPath});
        EXPECT_TRUE(m_process.waitForStarted());
        EXPECT_TRUE(m_process.waitForReadyRead(10'000));
        m_answer = m_process.readLine().trimmed();
    }
    ~LockHolder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10'000))
            kill();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool locked() const { return m_answer == "locked"; }
    // Ends the process at once, leaving its lock file behind as a crash would.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }

private:
    QProcess m_process;
    QByteArray m_answer;
};

}  // namespace kt::test
