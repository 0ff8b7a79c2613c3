/*
 * Splits the decoded text into records, keeping its place in m_pos, which all the reader's methods
 * share. hasData has to be called before each readRecord: it moves past blank lines, which
 * readRecord would return as a record of one empty field.
 */
#include "records/import/ImportFile.h"

#include "platform/TextFiles.h"

namespace bx::records {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

} // namespace

QString decodeImportText(const QByteArray &bytes)
{
    return bx::platform::decodeOfficeText(bytes);
}

ImportFileReader::ImportFileReader(QString text) : m_text(std::move(text)) {}

bool ImportFileReader::atLineEnd() const
{
    return m_pos >= m_text.size() || isLineEnd(m_text.at(m_pos));
}

void ImportFileReader::skipBlanks()
{
    while (m_pos < m_text.size() && isBlank(m_text.at(m_pos)))
        ++m_pos;
}

void ImportFileReader::skipLineEnd()
{
    // The two tests in this order take CR LF as one line end, and a lone CR or LF as well.
    if (m_pos < m_text.size() && m_text.at(m_pos) == u'\r')
        ++m_pos;
    if (m_pos < m_text.size() && m_text.at(m_pos) == u'\n')
        ++m_pos;
}

bool ImportFileReader::hasData()
{
    for (;;) {
        const qsizetype lineStart = m_pos;
        skipBlanks();
        if (m_pos >= m_text.size())
            return false;
        if (!isLineEnd(m_text.at(m_pos))) {
            // Blanks that begin a line with data are given back; wholly blank lines stay used up.
            m_pos = lineStart;
            return true;
        }
        skipLineEnd();
    }
}

ImportFileReader::Read ImportFileReader::readRecord(QStringList &fields)
{
    fields.clear();
    for (;;) {
        skipBlanks();
        QString field;
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'"') {
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    return Read::Unfinished;
                const QChar c = m_text.at(m_pos++);
                if (c != u'"') {
                    field.append(c);
                } else if (m_pos < m_text.size() && m_text.at(m_pos) == u'"') {
                    // The text "a""b" gives a"b: the second quote of the pair is skipped below. A
                    // quote followed by anything else closes the field.
                    field.append(c);
                    ++m_pos;
                } else {
                    break;
                }
            }
            while (!atLineEnd() && m_text.at(m_pos) != u',')
                ++m_pos;
        } else {
            while (!atLineEnd() && m_text.at(m_pos) != u',')
                field.append(m_text.at(m_pos++));
            while (!field.isEmpty() && isBlank(field.back()))
                field.chop(1);
        }
        fields.append(field);
        if (atLineEnd()) {
            skipLineEnd();
            return Read::Record;
        }
        // The loop goes round again even when the comma is the last character of the line, so "a,"
        // gives two fields, the second one empty.
        ++m_pos;   // the comma
    }
}

} // namespace bx::records
