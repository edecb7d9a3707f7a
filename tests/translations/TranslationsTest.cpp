/*
 * Checks the translation sources against the code and the built translation files against those
 * sources. The first test lets lupdate merge the code's present texts into a temporary copy of
 * each .ts file and looks for gaps in the result. The second loads the matching built file and
 * compares its answers with the finished entries of the original .ts file. Both read the XML
 * through readTs(), and the paths and lists come from build definitions.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty
};

// Relies on the order of elements in a .ts file: the context's name comes before its messages, and
// source before translation, where the message is stored. readElementText() reports an error on
// child elements, so an entry with plural forms fails the check at the end.
std::vector<Message> readTs(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            message = {context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
            messages.push_back(message);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// A set, so order and repeats do not matter, and the L is dropped: "%L2 of %1" and "%1 / %2" both
// give %1 and %2.
QSet<QString> placeholders(const QString &text) {
    static const QRegularExpression marker(QStringLiteral("%L?[1-9]"));
    QSet<QString> found;
    for (const QRegularExpressionMatch &match : marker.globalMatch(text))
        found.insert(match.captured().remove(QLatin1Char('L')));
    return found;
}

// Splits a list joined with '|'; empty parts vanish, so "a||b" gives "a" and "b".
QStringList definition(const char *list) {
    return QString::fromUtf8(list).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// What lupdate finds in the code, merged into a copy of `ts`.
QString updatedCopy(const QString &ts, const QTemporaryDir &work) {
    // Working on a copy leaves the source tree unchanged. QFile::copy() does not overwrite, so the
    // files sharing one work folder need different names.
    const QString copy = work.filePath(QFileInfo(ts).fileName());
    EXPECT_TRUE(QFile::copy(ts, copy));
    QProcess lupdate;
    // Relative folders in the options are resolved from the source root.
    lupdate.setWorkingDirectory(QStringLiteral(QV_SOURCE_DIR));
    lupdate.start(QStringLiteral(QV_LUPDATE), definition(QV_LUPDATE_OPTIONS) +
                                                  definition(QV_TRANSLATED_FOLDERS) +
                                                  QStringList{QStringLiteral("-ts"), copy});
    EXPECT_TRUE(lupdate.waitForFinished(120000));
    EXPECT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    return copy;
}

TEST(Translations, EveryShownTextHasATranslationThatKeepsItsPlaceholders) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    for (const QString &ts : definition(QV_TS_FILES)) {
        const std::vector<Message> messages = readTs(updatedCopy(ts, work));
        // Guards against a run that found next to nothing, for which the loop below would report
        // no problems.
        EXPECT_GT(messages.size(), 100u) << "lupdate found the texts";
        QStringList problems;
        for (const Message &m : messages) {
            const QString where = m.context + QStringLiteral(": ") + m.source;
            // The order matters: unfinished or empty entries are caught first, so any type still
            // left marks a text that lupdate no longer found.
            if (m.type == QLatin1String("unfinished") || m.translation.isEmpty())
                problems << QStringLiteral("untranslated  ") + where;
            else if (!m.type.isEmpty())
                problems << QStringLiteral("not in the code  ") + where;
            else if (placeholders(m.source) != placeholders(m.translation))
                problems << QStringLiteral("placeholders differ  ") + where;
        }
        // Problems are gathered per file, so one run lists them all.
        EXPECT_TRUE(problems.isEmpty())
            << QFileInfo(ts).fileName().toStdString()
            << " (cmake --build --preset dev --target update_translations, then translate):\n"
            << problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Translations, TheBuiltFilesTranslateAsTheirSources) {
    for (const QString &ts : definition(QV_TS_FILES)) {
        QTranslator translator;
        // "app_zh.ts" gives the name "app_zh", to which load() adds the .qm suffix itself.
        ASSERT_TRUE(translator.load(QFileInfo(ts).completeBaseName(), QStringLiteral(QV_QM_FOLDER)))
            << ts.toStdString();
        int checked = 0;
        for (const Message &m : readTs(ts)) {
            if (!m.type.isEmpty())
                continue;
            // A text the built file lacks comes back as a null string and so differs from its
            // non-empty translation.
            EXPECT_EQ(
                translator.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData()),
                m.translation)
                << m.source.toStdString();
            ++checked;
        }
        // Without this, a file whose entries were all skipped would pass.
        EXPECT_GT(checked, 0);
    }
}

}  // namespace
