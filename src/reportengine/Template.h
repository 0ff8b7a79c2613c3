#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace bx::report {

// Where in the template file something was written, for messages.
struct Where
{
    int line = 0;
    int column = 0;
};

struct Alias
{
    QString field;   // Name.Column as formulas use it
    QString column;  // the source's own column
};

// One source of rows: a table, a stored query or a read-only SELECT.
struct SourceSpec
{
    enum class Kind { Table, Query, Select };
    Kind kind = Kind::Table;
    QString source;  // table name, query name or SELECT text
    QString name;    // the Name of Name.Column
    QList<Alias> aliases;
    Where where;
};

struct JoinSpec
{
    SourceSpec source;
    QString from;    // a field of what it joins onto
    QString to;      // a field of the joined source
    bool keepUnmatched = false;   // kind="left"
    Where where;
};

struct SortSpec
{
    QString field;
    bool descending = false;
    Where where;
};

// The main records, a look-up row or a linked list.
struct DataSpec
{
    SourceSpec source;
    QList<JoinSpec> joins;
    QString from, to;        // lists: the main record's key field and the list's
    QList<SortSpec> sort;    // lists only
    Where where;
};

struct Style
{
    QString family;
    double size = 0;         // points; 0: the report's default
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft;
    QColor colour = Qt::black;
};

struct ObjectSpec
{
    enum class Kind { Text, Field, Formula, Line, Box };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0;   // mm, in the band; lines: x1 y1 in x y, x2 y2 in w h
    QString text;        // Text: the literal; Field: the field name; Formula: the expression
    QString format;
    bool grow = false;
    QString suppress;
    Style style;
    double penWidth = 0.2;
    QColor fill;         // boxes; invalid: none
    Where where;
};

struct BandSpec
{
    double height = 0;
    QString suppress;
    bool newPageBefore = false;
    QList<ObjectSpec> objects;
    Where where;
};

struct SectionItem;
using Section = QList<SectionItem>;

// A linked list placed in a section, with its own bands.
struct ListPlacement
{
    QString list;
    bool showEmpty = false;
    Section header, detail, footer;
    Where where;
};

// A section is bands and list placements in the order written.
struct SectionItem
{
    std::shared_ptr<BandSpec> band;          // one of the two
    std::shared_ptr<ListPlacement> list;
};

struct GroupSpec
{
    QString field;
    bool descending = false;
    bool newPageAfter = false;
    Section header, footer;
    Where where;
};

struct FormulaSpec
{
    QString name;
    QString text;
    Where where;
};

struct PageSpec
{
    QString size = QStringLiteral("A4");
    bool landscape = false;
    double left = 15, top = 15, right = 15, bottom = 15;
};

struct Template
{
    QString file;
    QString title;
    PageSpec page;
    Style font;              // the default style
    DataSpec main;
    QList<DataSpec> lookups;
    QList<DataSpec> lists;
    QList<FormulaSpec> formulas;
    QList<SortSpec> sort;
    QList<GroupSpec> groups;  // outermost first
    Section reportHeader, pageHeader, detail, pageFooter, reportFooter;
};

// Reads a template file. Fails with TemplateNotFound, TemplateNotXml or
// TemplateInvalid (as ReportError), naming the file, line and column.
Template readTemplate(const QString &path);

// A message's "in FILE, line L, column C".
QString placeText(const QString &file, const Where &where);

} // namespace bx::report
