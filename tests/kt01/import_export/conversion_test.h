// The fixture of the converter tests of the delimited-text formats: inputs made in one temporary
// folder, the document written into another, the console captured, and the checks every
// conversion's written document and every refused input share.
#pragma once

#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/utils/json.h"
#include "support/console_capture.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt::test {

// An input the converter refuses, and the message it gives.
struct RefusedInput {
    QString input;
    QString message;
};

// `Service` is the converter service under test (its static convertFile).
template <typename Service>
class ConversionTest : public ::testing::Test {
protected:
    QString output() const { return m_out.filePath(QStringLiteral("out.ktt")); }
    Json readOutput() const { return json::parse(fileBytes(output())); }
    // A file of the test with these bytes.
    QString input(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_dir.filePath(name);
        writeFileBytes(path, bytes);
        return path;
    }
    // A folder of the test holding the files.
    QString folder(const QString& name, const QList<std::pair<QString, QByteArray>>& files) const
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        for (const auto& [file, bytes] : files)
            writeFileBytes(path + u'/' + file, bytes);
        return path;
    }
    auto convert(const QString& inputPath) const { return waitForTask(Service::convertFile(inputPath, output())); }

    // The written document, checked to be compact JSON that leads with its metadata, whose
    // first key is the integer version 1.
    Json writtenDocument() const
    {
        const QByteArray bytes = fileBytes(output());
        const Json document = json::parse(bytes);
        EXPECT_EQ(QByteArray::fromStdString(document.dump()), bytes);
        EXPECT_EQ(document.begin().key(), "metadata");
        EXPECT_EQ(document["metadata"].begin().key(), "version");
        EXPECT_EQ(document["metadata"]["version"], 1);
        return document;
    }

    // Every input ends in exactly its message and leaves no document behind.
    void expectRefused(const std::vector<RefusedInput>& cases) const
    {
        for (const RefusedInput& c : cases) {
            EXPECT_EQ(errorMessageOf<KTException>([&] { convert(c.input); }), c.message) << c.input.toStdString();
            EXPECT_FALSE(QFile::exists(output())) << c.input.toStdString();
        }
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_out;
    ConsoleCapture m_console;
};

}  // namespace kt::test
