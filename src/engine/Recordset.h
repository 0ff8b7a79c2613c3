#pragma once
#include "engine/Options.h"
#include "engine/sql/Values.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QHash>
#include <QVariant>
#include <functional>
#include <memory>

namespace bx::engine {

class Connection;
struct RecordsetDefinition;
struct Keyset;
class Statement;

// A set of rows on a table, a stored query or a select, as the original
// engine's recordsets behaved:
// - a dynaset takes the keys (row ids) of its rows when it opens and reads
//   each row fresh by its key, so a row changed elsewhere shows its new
//   values and a row deleted elsewhere shows as deleted (3167); a dynaset on
//   one table (directly or through a query that only selects its columns,
//   key included) is updatable, any other is read-only;
// - a snapshot is a read-only copy; forward-only is a copy read forward.
// recordCount() is the full count from the start (not only the rows visited).
// Field names are matched without regard to case (3265 for an unknown one).
class Recordset
{
public:
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    RecordsetType type() const;
    int options() const;
    bool updatable() const;
    void close();

    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    int recordCount() const;

    int fieldCount() const;
    QStringList fieldNames() const;
    DataType fieldType(const QString &name) const;
    QVariant value(const QString &name) const;
    QVariant value(int index) const;
    void setValue(const QString &name, const QVariant &value);
    bool isDeleted() const;   // the current row was deleted (here or elsewhere)

    // Finds with the dialect's criteria text over the same source, or a
    // typed find by column and value. No match: noMatch() and the current
    // row stays where it was.
    void findFirst(const QString &criteria);
    void findNext(const QString &criteria);
    void findPrevious(const QString &criteria);
    void findLast(const QString &criteria);
    void findFirst(const QString &column, const QVariant &value);
    void findNext(const QString &column, const QVariant &value);
    bool noMatch() const { return m_noMatch; }

    // Opaque and comparable; valid for this recordset and its clones.
    QByteArray bookmark() const;
    void setBookmark(const QByteArray &bookmark);
    QByteArray lastModified() const;   // the row last updated or added
    QVariant lastInsertId() const;     // the counter (or row id) of the row last added

    // Moves independently over the same rows; starts without a current row.
    std::unique_ptr<Recordset> clone() const;
    void requery();

    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void deleteRecord();
    int editMode() const { return m_editMode; }

    // While it lives, the rows read through the recordset outside a
    // transaction share one lock on the file rather than taking it once a
    // row (a walk over every row). Only for reads: a write made meanwhile
    // ends it.
    class Reading
    {
    public:
        explicit Reading(const Recordset &rows);
        ~Reading();
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;

    private:
        struct Held;
        std::unique_ptr<Held> m_held;
    };

private:
    friend class Database;
    friend class QueryDef;
    Recordset(std::shared_ptr<Connection> connection, std::shared_ptr<const RecordsetDefinition> definition);

    // parameters: stored values by lower-case name (a stored query's parameters).
    static std::unique_ptr<Recordset> open(const std::shared_ptr<Connection> &connection, const QString &source,
                                           RecordsetType type, int options,
                                           const QHash<QString, QVariant> &parameters = {});
    void load();
    int rowCount() const;
    int liveFrom(int position, int step) const;
    void moveTo(int position);
    void checkUsable() const;
    void checkCurrent() const;
    void checkScrollable() const;
    void checkWritable() const;
    int columnIndex(const QString &name) const;
    void readCurrent();
    QByteArray bookmarkAt(int position) const;
    int positionOf(const QByteArray &bookmark) const;
    enum class Direction { First, Next, Previous, Last };
    void find(Direction direction, const std::function<bool(int)> &matches);
    std::function<bool(int)> criteriaMatcher(const QString &criteria) const;
    std::function<bool(int)> valueMatcher(const QString &column, const QVariant &value) const;
    void discardPending();

    std::shared_ptr<Connection> m_connection;
    std::shared_ptr<const RecordsetDefinition> m_definition;
    std::shared_ptr<Keyset> m_keys;
    std::shared_ptr<Statement> m_fetch;
    int m_position = -1;
    QVariantList m_row;          // the current row as read when it became current, stored form
    bool m_rowMissing = false;   // deleted elsewhere
    int m_editMode = EditNone;
    int m_positionBeforeAdd = -1;
    QVariantList m_buffer;
    std::vector<bool> m_changed;
    QByteArray m_lastModified;
    QVariant m_lastInsertId;
    bool m_noMatch = false;
    bool m_closed = false;
};

} // namespace bx::engine
