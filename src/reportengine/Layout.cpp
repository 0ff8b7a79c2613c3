/*
 * Fetches a report's rows and turns them with the template into pages of positioned items, plus
 * lines of data cells from the detail bands. A run first compiles formulas and bands and links
 * list rows to main records, then selects, sorts and groups the main rows, and finally places the
 * bands from top to bottom. Formulas read the data through a context that names the current main
 * row, list row, scope and page. The placing methods share the vertical position, the body's
 * bottom and the page flags, and placing a band can itself finish one page and start the next.
 */
#include "reportengine/Layout.h"
#include "reportengine/Formula.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ValueText.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <span>

namespace bx::report {

// The row sets are pushed in the order of the template's specs, so lookups[i] and lists[i] in the
// data belong to the same index in the template. linkLists and the sourceIndex of a FieldRef rely
// on this.
ReportData fetchData(engine::Database &database, const Template &report)
{
    ReportData data;
    data.main = fetchRows(database, report.main, report.file);
    for (const DataSpec &lookup : report.lookups)
        data.lookups.push_back(fetchRows(database, lookup, report.file));
    for (const DataSpec &list : report.lists)
        data.lists.push_back(fetchRows(database, list, report.file));
    return data;
}

namespace {

// An object of a band with its formulas compiled and its font made once, so that placing the band
// for many records repeats none of it.
struct CompiledObject
{
    const ObjectSpec *spec = nullptr;
    Formula value;      // fields and formulas
    Formula suppress;
    QFont font;
    // Shared, so that copying a compiled band, as pageFooterHeight does, makes no new measure.
    std::shared_ptr<const TextMeasure> measure;
};

struct CompiledBand
{
    const BandSpec *spec = nullptr;
    Formula suppress;
    std::vector<CompiledObject> objects;
    bool detail = false;   // its lines go to the data files
    double height = 0;     // at least as tall as its objects reach
};

// One key of an order: a column, ascending or descending.
struct SortKey
{
    int column;
    bool descending;
};

// Whether row a comes before row b in the order of the keys.
bool sortsBefore(const QVariantList &a, const QVariantList &b, const std::vector<SortKey> &keys)
{
    // The first key that differs decides. With a first key ascending and a second descending, (1,
    // 5) comes before (1, 3): the first key gives 0, the second a positive c, which descending
    // turns into true.
    for (const SortKey &k : keys) {
        const int c = sortCompare(a[k.column], b[k.column]);
        if (c != 0)
            return k.descending ? c > 0 : c < 0;
    }
    // Rows equal in every key, or compared with no keys, come in neither order. The stable sorts
    // need this and then leave such rows as they stood.
    return false;
}

// Where the run of ordered rows from begin whose column has one key ends.
int runEnd(const std::vector<QVariantList> &rows, const std::vector<int> &order, int column, int begin, int end)
{
    // Needs begin < end, since the row at begin is read at once. Only neighbours are compared, so
    // the rows must already be ordered by the column: keys A, A, B from begin 0 give 2, but A, B,
    // A would give 1.
    const QString key = matchKey(rows[size_t(order[size_t(begin)])][column]);
    int stop = begin + 1;
    while (stop < end && matchKey(rows[size_t(order[size_t(stop)])][column]) == key)
        ++stop;
    return stop;
}

// A linked list: the rows of each main record, in the list's order.
struct ListLinks
{
    int from = -1;                          // the main record's key column
    QHash<QString, std::vector<int>> rows;  // key -> list rows
};

class Run;

// A record, and the scope its Sum and Count run over, as a band sees them.
class Context : public FormulaContext
{
public:
    // A fresh context has no record, no list row and an empty scope, so main and list fields read
    // as Null until its members are set.
    explicit Context(const Run &run) : m_run(&run) {}

    int mainRow = -1;
    int listIndex = -1;
    int listRow = -1;
    std::span<const int> scope;   // main rows
    int page = 0;

    QVariant field(const FieldRef &ref) const override;
    QVariant formula(int index) const override;
    QVariant special(Special which) const override;
    QVariant aggregate(bool count, const Node &argument, int list) const override;

private:
    // A pointer and not a reference, so that contexts can be assigned, as m_last is for each band
    // placed.
    const Run *m_run;
};

// One layout of one report. It holds references to the template, the data and the settings, which
// must therefore outlive it.
class Run
{
public:
    Run(const Template &report, const ReportData &data, const RunSettings &settings)
        : t(report), data(data), settings(settings)
    {
    }

    Document layout();

    const Template &t;
    const ReportData &data;
    const RunSettings &settings;
    // In the order of the template's formulas: the index that names() gives a formula is its place
    // here.
    std::vector<Formula> formulas;
    // One entry for each list, in the order of the template's lists.
    std::vector<ListLinks> links;

    const std::vector<int> &childrenOf(int list, int mainRow) const
    {
        // Static, so that a reference can be returned even where there is no main record or no
        // matching row.
        static const std::vector<int> none;
        const ListLinks &l = links[size_t(list)];
        if (mainRow < 0)
            return none;
        // Both sides are compared as matchKey texts: linkLists stores the rows under the key of
        // the list's column, and the main record's value is looked up the same way.
        const auto it = l.rows.find(matchKey(data.main.rows[size_t(mainRow)][l.from]));
        return it == l.rows.end() ? none : it.value();
    }

private:
    int mainColumn(const QString &field, const Where &where) const
    {
        const int c = data.main.column(field);
        if (c < 0)
            unknownField(field, t.file, where);
        return c;
    }
    FormulaNames names() const;
    Formula compile(const QString &text, const QString &what, const Where &where) const;
    void compileFormulas();
    void linkLists();
    // The lists a formula reads outside Sum and Count, also through formula fields.
    QSet<int> listsReadThrough(const Formula &formula) const;
    std::vector<int> selectRecords() const;
    void sortRecords(std::vector<int> &order) const;
    void selectGroups(std::vector<int> &order) const;
    void compileSection(const Section &section, bool detail);
    QFont fontOf(const Style &style) const;

    // --- laying out ---
    struct Placed
    {
        double height = 0;
        std::vector<PageItem> items;   // at the band's top
        DataLine line;
    };
    Placed measure(const CompiledBand &band, const Context &context) const;
    bool suppressed(const Formula &f, const Context &context) const { return !f.isEmpty() && f.holds(context); }
    void placeBand(const CompiledBand &band, Context context);
    void placeSection(const Section &section, const Context &context);
    void placeGroups(int level, int begin, int end);
    void startPage(const Context &context);
    void finishPage();
    double pageFooterHeight() const;
    void newPage(const Context &context)
    {
        finishPage();
        startPage(context);
    }
    Context contextAt(int begin, int end, int row) const
    {
        // begin and end are places in m_order, while mainRow is a row number of the main data. The
        // scope points into m_order, so m_order must stay unchanged once contexts are made for
        // placing.
        Context c(*this);
        c.scope = std::span<const int>(m_order.data() + begin, size_t(end - begin));
        // A row outside the range means no record. This lets an empty report ask for row 0 or row
        // count - 1 = -1 and get Null fields.
        c.mainRow = row >= begin && row < end ? m_order[size_t(row)] : -1;
        c.page = m_pageNumber;
        return c;
    }

    // Keyed by the address of the spec inside the template, as is m_listIndex, so the template
    // must not be changed or moved during the run.
    QHash<const BandSpec *, CompiledBand> m_bands;
    QHash<const ListPlacement *, int> m_listIndex;   // which list of <data> a placement shows
    std::vector<int> m_order;            // the selected main rows, in report order
    std::vector<int> m_groupColumns;
    Document m_doc;
    // Where the top of the next band goes, measured from the top of the page.
    double m_y = 0;
    // The lowest place a body band may reach. startPage and finishPage lower it to the page's edge
    // for their own bands and then put it back.
    double m_bodyBottom = 0;
    // Whether a body band stands on the current page. While false, no band starts another page,
    // which keeps a band taller than the page from breaking for ever.
    bool m_pageHasBody = false;
    // Set after a group that ends its page. The break waits for the next band that is really
    // placed, so suppressed bands cause no empty page.
    bool m_newPagePending = false;
    int m_pageNumber = 0;
    std::optional<Context> m_last;       // the record last placed, for the page footer
};

QVariant Context::field(const FieldRef &ref) const
{
    switch (ref.source) {
    case FieldRef::Source::Main:
        return mainRow < 0 ? QVariant() : m_run->data.main.rows[size_t(mainRow)][ref.column];
    // A lookup gives its first row whatever the main record is, and Null when it found no rows.
    case FieldRef::Source::Lookup: {
        const RowSet &set = m_run->data.lookups[size_t(ref.sourceIndex)];
        return set.rows.empty() ? QVariant() : set.rows.front()[ref.column];
    }
    case FieldRef::Source::List:
        // A list's field has a value only while a row of that same list is current. In the list's
        // header and footer, and in bands of other lists, it is Null.
        if (listIndex != ref.sourceIndex || listRow < 0)
            return {};
        return m_run->data.lists[size_t(listIndex)].rows[size_t(listRow)][ref.column];
    }
    return {};
}

QVariant Context::formula(int index) const
{
    // Evaluated anew at each use with the same record, scope and page. The recursion through
    // formula fields ends because compileFormulas has refused circular references.
    return m_run->formulas[size_t(index)].evaluate(*this);
}

QVariant Context::special(Special which) const
{
    switch (which) {
    case Special::PageNumber: return qint64(page);
    case Special::PrintDate: return m_run->settings.printTime.date();
    case Special::PrintTime: return m_run->settings.printTime;
    }
    return {};
}

QVariant Context::aggregate(bool count, const Node &argument, int list) const
{
    // Walks the main rows of the scope, and for a list argument the linked rows of each of them:
    // two main records with three and one list rows call add four times.
    QVariant sum;
    qint64 n = 0;
    // A context of its own, so the argument sees each record in turn and not the record of the
    // band that asks. Only the page is carried over.
    Context row(*m_run);
    row.page = page;
    auto add = [&] {
        const QVariant v = Formula::evaluate(argument, row, QStringLiteral("Sum or Count"));
        // Null values count for neither result: over 5, Null and 7, Count gives 2 and Sum gives
        // 12.
        if (!v.isValid() || v.isNull())
            return;
        ++n;
        if (!count)
            sum = addToSum(sum, v, QStringLiteral("Sum"));
    };
    for (const int &r : scope) {
        row.mainRow = r;
        row.scope = std::span<const int>(&r, 1);   // a formula inside counts over its own record
        if (list < 0) {
            add();
            continue;
        }
        row.listIndex = list;
        for (const int child : m_run->childrenOf(list, r)) {
            row.listRow = child;
            add();
        }
    }
    if (count)
        return n;
    // A Sum that met no value is 0 and not Null, so an empty scope prints as a number.
    return sum.isValid() ? sum : QVariant(qint64(0));
}

FormulaNames Run::names() const
{
    FormulaNames names;
    // The main record is searched first, then the lookups, then the lists, each in template order.
    // A name found in both the main data and a lookup therefore means the main column.
    names.field = [this](const QString &name) -> std::optional<FieldRef> {
        if (const int c = data.main.column(name); c >= 0)
            return FieldRef{FieldRef::Source::Main, 0, c};
        for (size_t i = 0; i < data.lookups.size(); ++i)
            if (const int c = data.lookups[i].column(name); c >= 0)
                return FieldRef{FieldRef::Source::Lookup, int(i), c};
        for (size_t i = 0; i < data.lists.size(); ++i)
            if (const int c = data.lists[i].column(name); c >= 0)
                return FieldRef{FieldRef::Source::List, int(i), c};
        return std::nullopt;
    };
    names.formula = [this](const QString &name) {
        for (int i = 0; i < t.formulas.size(); ++i)
            if (t.formulas[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    return names;
}

Formula Run::compile(const QString &text, const QString &what, const Where &where) const
{
    // Caught by reference and rethrown with a bare throw, so the same error goes on with its
    // number kept and the place added to its text. The place is added only when it has a line
    // number.
    try {
        return Formula::compile(text, names(), what);
    } catch (ReportError &e) {
        if (where.line > 0)
            e.text += QStringLiteral(" (%1)").arg(placeText(t.file, where));
        throw;
    }
}

void Run::compileFormulas()
{
    QString overrideName, overrideText;
    if (!settings.formulaOverride.trimmed().isEmpty()) {
        // Only the first equals sign separates name and text, so the formula may contain others:
        // "Total = {A.B} = 2" replaces the formula Total by " {A.B} = 2". Without one, equals is
        // -1 and the check below refuses the override.
        const int equals = int(settings.formulaOverride.indexOf(u'='));
        overrideName = settings.formulaOverride.left(equals).trimmed();
        overrideText = settings.formulaOverride.mid(equals + 1);
        if (equals < 0 || overrideName.isEmpty() || names().formula(overrideName) < 0)
            throw ReportError{error::UnknownFormula,
                              QStringLiteral("The report formula \"%1\" does not name a formula of the report %2")
                                  .arg(settings.formulaOverride, t.file)};
    }
    // Every formula is compiled before references are followed, because a formula may refer to one
    // that stands later in the template.
    for (const FormulaSpec &f : t.formulas) {
        const bool overridden = f.name.compare(overrideName, Qt::CaseInsensitive) == 0;
        formulas.push_back(overridden ? compile(overrideText, QStringLiteral("the report formula %1").arg(f.name), {})
                                      : compile(f.text, QStringLiteral("the formula %1").arg(f.name), f.where));
    }
    // A formula that refers to itself, directly or through others, has no value.
    std::vector<int> state(formulas.size(), 0);   // 0 unseen, 1 being followed, 2 done
    // Follows references in depth. If A reads B and B reads A, both are in state 1 when A is met
    // again, which is the error. A formula that two others share is in state 2 by the second visit
    // and is passed over.
    std::function<void(int, int)> follow = [&](int index, int start) {
        if (state[size_t(index)] == 2)
            return;
        if (state[size_t(index)] == 1)
            throw ReportError{error::TemplateInvalid,
                              QStringLiteral("Error in the report template %1: the formula %2 refers to itself")
                                  .arg(placeText(t.file, t.formulas[start].where), t.formulas[start].name)};
        state[size_t(index)] = 1;
        for (const int next : formulas[size_t(index)].formulasRead())
            follow(next, start);
        state[size_t(index)] = 2;
    };
    for (int i = 0; i < int(formulas.size()); ++i)
        follow(i, i);
}

void Run::linkLists()
{
    for (int i = 0; i < t.lists.size(); ++i) {
        const DataSpec &spec = t.lists[i];
        const RowSet &set = data.lists[size_t(i)];
        ListLinks l;
        l.from = mainColumn(spec.from, spec.where);
        const int to = set.column(spec.to);
        if (to < 0)
            unknownField(spec.to, t.file, spec.where);
        std::vector<SortKey> keys;
        for (const SortSpec &s : spec.sort) {
            keys.push_back({set.column(s.field), s.descending});
            if (keys.back().column < 0)
                unknownField(s.field, t.file, s.where);
        }
        // Row numbers are sorted and not the rows, so the fetched data stays as it is.
        std::vector<int> rows(set.rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r] = int(r);
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return sortsBefore(set.rows[size_t(a)], set.rows[size_t(b)], keys); });
        // Going through the rows in sorted order gives each main record's rows in that order too,
        // with no sort for each key.
        for (const int r : rows)
            l.rows[matchKey(set.rows[size_t(r)][to])].push_back(r);
        links.push_back(std::move(l));
    }
}

QSet<int> Run::listsReadThrough(const Formula &formula) const
{
    // Follows formula fields without a check for circles, so compileFormulas must have run before
    // it.
    QSet<int> lists = formula.listsRead();
    for (const int index : formula.formulasRead())
        lists += listsReadThrough(formulas[size_t(index)]);   // formulas never refer to themselves
    return lists;
}

// Tests each main record with a scope of that record alone, so Sum and Count in the selection
// cover its own list rows only. The result is in fetched order, which sortRecords then uses to
// settle ties.
std::vector<int> Run::selectRecords() const
{
    const Formula selection = compile(settings.selectionFormula, QStringLiteral("the record selection formula"), {});
    const QSet<int> lists = listsReadThrough(selection);
    // Refused because a context has just one current list row, so there is no way to step through
    // two lists together.
    if (lists.size() > 1)
        throw ReportError{error::FormulaSyntax,
                          QStringLiteral("The record selection formula reads fields of more than one list: %1")
                              .arg(settings.selectionFormula)};
    std::vector<int> kept;
    Context c(*this);
    for (int r = 0; r < int(data.main.rows.size()); ++r) {
        if (selection.isEmpty()) {
            kept.push_back(r);
            continue;
        }
        c.mainRow = r;
        c.scope = std::span<const int>(&r, 1);
        bool holds = false;
        if (lists.isEmpty()) {
            holds = selection.holds(c);
        } else {
            // A record is kept when the formula holds for one of its list rows.
            c.listIndex = *lists.begin();
            // Stops at the first row that holds, so a record is kept once however many of its rows
            // match. A record without list rows is never kept by such a formula.
            for (const int child : childrenOf(c.listIndex, r)) {
                c.listRow = child;
                if ((holds = selection.holds(c)))
                    break;
            }
            c.listRow = -1;
        }
        if (holds)
            kept.push_back(r);
    }
    return kept;
}

void Run::sortRecords(std::vector<int> &order) const
{
    // The group columns come first, outermost group leading, so that the records of a group stand
    // together as runEnd needs. The template's own sort only orders records within the innermost
    // group.
    std::vector<SortKey> keys;
    for (int g = 0; g < t.groups.size(); ++g)
        keys.push_back({m_groupColumns[size_t(g)], t.groups[g].descending});
    for (const SortSpec &s : t.sort)
        keys.push_back({mainColumn(s.field, s.where), s.descending});
    if (keys.empty())
        return;
    const auto &rows = data.main.rows;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return sortsBefore(rows[size_t(a)], rows[size_t(b)], keys); });
}

// Keeps or drops whole groups of the outermost level, after sorting. The formula sees the first
// record of the group as its fields and the whole group as the scope of Sum and Count.
void Run::selectGroups(std::vector<int> &order) const
{
    const Formula selection = compile(settings.groupSelectionFormula, QStringLiteral("the group selection formula"), {});
    if (selection.isEmpty())
        return;
    // Collected apart from order, because the scope of the context points into order while the
    // loop runs.
    std::vector<int> kept;
    const int column = t.groups.isEmpty() ? -1 : m_groupColumns.front();
    const auto &rows = data.main.rows;
    Context c(*this);
    const int count = int(order.size());
    int begin = 0;
    while (begin < count) {
        // Without groups all records form one run and are kept or dropped together. runEnd gives
        // at least begin + 1, so the loop always moves on.
        const int end = column < 0 ? count : runEnd(rows, order, column, begin, count);
        c.mainRow = order[size_t(begin)];
        c.scope = std::span<const int>(order.data() + begin, size_t(end - begin));
        if (selection.holds(c))
            kept.insert(kept.end(), order.begin() + long(begin), order.begin() + long(end));
        begin = end;
    }
    order = std::move(kept);
}

QFont Run::fontOf(const Style &style) const
{
    QFont font(style.family.isEmpty() ? t.font.family : style.family);
    // The object's own size wins, then the template's, then 10 points: a style size of 0 with a
    // template size of 12 gives 12.
    font.setPointSizeF(style.size > 0 ? style.size : (t.font.size > 0 ? t.font.size : 10));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

// Goes through list placements recursively and leaves one entry in m_bands for each band. Placing
// looks the bands up there, so each section must pass through here before the first page is
// started.
void Run::compileSection(const Section &section, bool detail)
{
    for (const SectionItem &item : section) {
        if (item.list) {
            int index = -1;
            for (int i = 0; i < t.lists.size(); ++i)
                if (t.lists[i].source.name.compare(item.list->list, Qt::CaseInsensitive) == 0)
                    index = i;
            if (index < 0)
                throw ReportError{error::TemplateInvalid,
                                  QStringLiteral("Error in the report template %1: there is no list %2 in <data>")
                                      .arg(placeText(t.file, item.list->where), item.list->list)};
            m_listIndex.insert(item.list.get(), index);
            // Only the rows of a list are data: its header and footer never write data lines, even
            // inside the report's detail section.
            compileSection(item.list->header, false);
            compileSection(item.list->detail, detail);
            compileSection(item.list->footer, false);
            continue;
        }
        const BandSpec &spec = *item.band;
        CompiledBand band;
        band.spec = &spec;
        band.detail = detail;
        band.suppress = compile(spec.suppress, QStringLiteral("the suppression of a band"), spec.where);
        band.height = spec.height;
        for (const ObjectSpec &o : spec.objects) {
            CompiledObject object;
            object.spec = &o;
            object.font = fontOf(o.style);
            object.measure = std::make_shared<TextMeasure>(object.font);
            object.suppress = compile(o.suppress, QStringLiteral("the suppression of an object"), o.where);
            // In braces the field name becomes a formula of one field, so fields and formulas are
            // evaluated in the same way later.
            if (o.kind == ObjectSpec::Kind::Field)
                object.value = compile(u'{' + o.text + u'}', QStringLiteral("the field %1").arg(o.text), o.where);
            else if (o.kind == ObjectSpec::Kind::Formula)
                object.value = compile(o.text, QStringLiteral("the formula object \"%1\"").arg(o.text), o.where);
            // For a line, w and h are the coordinates of its end point and not a size. With y 2
            // and h 8 a line reaches down to 8, but a box reaches 10.
            band.height = std::max(band.height, o.kind == ObjectSpec::Kind::Line ? std::max(o.y, o.h) : o.y + o.h);
            band.objects.push_back(std::move(object));
        }
        m_bands.insert(&spec, std::move(band));
    }
}

// The lines a text is written on (CR LF or LF between them).
QStringList paragraphs(const QString &text)
{
    if (!text.contains(u'\n'))
        return {text};
    // A line break at the end of the text gives a last empty line: "a" and "b", each followed by a
    // break, become three lines.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
}

// Wraps a text into lines no wider than width (a word too long is cut).
QStringList wrapped(const QString &text, const TextMeasure &measure, double width)
{
    QStringList lines;
    for (const QString &paragraph : paragraphs(text)) {
        if (measure.width(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QString line;
        for (const QString &word : paragraph.split(u' ')) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            // An empty line takes the next word whatever its width; the loop below then cuts it if
            // it is too wide.
            if (line.isEmpty() || measure.width(candidate) <= width) {
                line = candidate;
            } else {
                lines << line;
                line = word;
            }
            // Cuts off the longest beginning that fits, but at least one character, so the loop
            // ends even when the width is smaller than a single character. The rest stays in line
            // and the next word may join it.
            while (line.size() > 1 && measure.width(line) > width) {
                int fit = int(line.size()) - 1;
                while (fit > 1 && measure.width(line.left(fit)) > width)
                    --fit;
                lines << line.left(fit);
                line = line.mid(fit);
            }
        }
        lines << line;
    }
    return lines;
}

// Works out the band's height and items without touching the page. The items are relative to the
// band's top, so placeBand can measure, find that the band does not fit, and measure again on a
// new page.
Run::Placed Run::measure(const CompiledBand &band, const Context &context) const
{
    Placed placed;
    placed.height = band.height;
    for (const CompiledObject &object : band.objects) {
        const ObjectSpec &o = *object.spec;
        if (suppressed(object.suppress, context))
            continue;
        PageItem item;
        item.colour = o.style.colour;
        item.penWidth = o.penWidth;
        switch (o.kind) {
        case ObjectSpec::Kind::Line:
            item.kind = PageItem::Kind::Line;
            item.rect = QRectF(QPointF(o.x, o.y), QPointF(o.w, o.h));
            placed.items.push_back(item);
            continue;
        case ObjectSpec::Kind::Box:
            item.kind = PageItem::Kind::Box;
            item.rect = QRectF(o.x, o.y, o.w, o.h);
            item.fill = o.fill;
            placed.items.push_back(item);
            continue;
        default:
            break;
        }
        QString shown = o.text;
        if (o.kind != ObjectSpec::Kind::Text) {
            const QVariant value = object.value.evaluate(context);
            shown = displayText(value, o.format);
            // The cell takes the whole text shown, before it is wrapped or cut for the page. A
            // suppressed object was left out above and gives no cell.
            if (band.detail)
                placed.line.push_back({value, shown, o.x, o.w, o.style.align});
        }
        item.font = object.font;
        item.align = o.style.align;
        // A growing object wraps its text; any other keeps its own lines,
        // as many as its height holds, each cut at its width.
        const double lh = object.measure->lineHeight();
        QStringList lines = o.grow ? wrapped(shown, *object.measure, o.w) : paragraphs(shown);
        // The 0.01 makes up for rounding: a height of 9.995 with lines of 5 still holds two lines.
        // An object lower than one line still shows its first.
        if (!o.grow)
            lines = lines.mid(0, std::max(1, int((o.h + 0.01) / lh)));
        for (int i = 0; i < lines.size(); ++i) {
            item.text = lines[i];
            item.rect = QRectF(o.x, o.y + i * lh, o.w, lh);
            placed.items.push_back(item);
        }
        // Three lines of 5 starting at 2 reach 17, so a band with a height of 10 grows to 17.
        // Other objects keep their places.
        if (o.grow)
            placed.height = std::max(placed.height, o.y + lines.size() * lh);
    }
    // Cells go from left to right as on the page, whatever the order of the objects in the
    // template. Those at the same x keep the template's order.
    std::stable_sort(placed.line.begin(), placed.line.end(), [](const DataCell &a, const DataCell &b) { return a.x < b.x; });
    return placed;
}

void Run::placeBand(const CompiledBand &band, Context context)
{
    if (suppressed(band.suppress, context))
        return;
    // A page break asked for by a band is left out when the page has no body yet, since the band
    // is then at the top already.
    if (m_newPagePending || (band.spec->newPageBefore && m_pageHasBody)) {
        // Cleared before newPage, because the page footer and header are placed through this same
        // method and would otherwise start the break again.
        m_newPagePending = false;
        newPage(context);
    }
    context.page = m_pageNumber;
    Placed placed = measure(band, context);
    // The first body band of a page is placed even if it is too tall, since a new page would give
    // it no more room. The small tolerance keeps rounding in the added heights from pushing out a
    // band that just fits.
    if (m_pageHasBody && m_y + placed.height > m_bodyBottom + 1e-6) {
        newPage(context);
        context.page = m_pageNumber;
        // Measured again because the page number has changed, which can change texts, suppressed
        // objects and the height.
        placed = measure(band, context);
    }
    // Taken only now, as newPage above may have added a page.
    Page &page = m_doc.pages.back();
    for (PageItem &item : placed.items) {
        item.rect.translate(t.page.left, m_y);
        page.items.push_back(std::move(item));
    }
    m_y += placed.height;
    m_pageHasBody = true;
    if (band.detail && !placed.line.empty())
        m_doc.lines.push_back(std::move(placed.line));
    // Set after the band is placed. When a band starts a new page, the footer of the old page
    // therefore still shows the record before it.
    m_last = context;
}

void Run::placeSection(const Section &section, const Context &context)
{
    for (const SectionItem &item : section) {
        if (item.band) {
            placeBand(m_bands[item.band.get()], context);
            continue;
        }
        const ListPlacement &placement = *item.list;
        const int index = m_listIndex.value(&placement);
        const std::vector<int> &rows = childrenOf(index, context.mainRow);
        // Leaves out the header and footer as well. With showEmpty they are placed without any
        // detail between them.
        if (rows.empty() && !placement.showEmpty)
            continue;
        Context row = context;
        row.scope = context.mainRow < 0 ? std::span<const int>() : std::span<const int>(&context.mainRow, 1);
        placeSection(placement.header, row);
        row.listIndex = index;
        for (const int r : rows) {
            row.listRow = r;
            placeSection(placement.detail, row);
        }
        // The footer belongs to the list as a whole, so its fields no longer show the last row.
        row.listRow = -1;
        placeSection(placement.footer, row);
    }
}

void Run::startPage(const Context &context)
{
    m_doc.pages.emplace_back();
    ++m_pageNumber;
    m_y = t.page.top;
    m_pageHasBody = false;
    Context c = context;
    c.page = m_pageNumber;
    const double keep = m_bodyBottom;
    m_bodyBottom = m_doc.pageSize.height();   // the header itself never breaks
    placeSection(t.pageHeader, c);
    m_bodyBottom = keep;
    // The header's bands went through placeBand and set this flag. Cleared again, so that the
    // first body band counts as the first on the page.
    m_pageHasBody = false;
}

double Run::pageFooterHeight() const
{
    // Adds up the compiled heights, so the page footer must be compiled first. Suppressed bands
    // count too, which keeps the body's bottom the same on all pages.
    double height = 0;
    for (const SectionItem &item : t.pageFooter)
        height += m_bands.value(item.band.get()).height;
    return height;
}

void Run::finishPage()
{
    if (t.pageFooter.isEmpty() || !m_last)
        return;
    // The footer stands at the bottom whatever the body has filled: on a page 297 high with a
    // bottom margin of 10 and a footer of 15 it starts at 272.
    m_y = m_doc.pageSize.height() - t.page.bottom - pageFooterHeight();
    // A copy, because placing the footer's bands overwrites m_last.
    Context c = *m_last;
    const bool hadBody = m_pageHasBody;
    // Cleared so that the footer's first band cannot start a new page, which would call this
    // method again.
    m_pageHasBody = false;
    const double keep = m_bodyBottom;
    m_bodyBottom = m_doc.pageSize.height();
    placeSection(t.pageFooter, c);
    m_bodyBottom = keep;
    m_pageHasBody = hadBody;
}

// Places the records from begin up to but not including end. Each level splits its range into runs
// of one key and hands each run to the next level; below the last group each record is placed as
// detail with itself as scope.
void Run::placeGroups(int level, int begin, int end)
{
    const auto &rows = data.main.rows;
    if (level == int(t.groups.size())) {
        for (int i = begin; i < end; ++i) {
            Context c = contextAt(i, i + 1, i);
            placeSection(t.detail, c);
        }
        return;
    }
    const GroupSpec &group = t.groups[level];
    const int column = m_groupColumns[size_t(level)];
    int start = begin;
    while (start < end) {
        const int stop = runEnd(rows, m_order, column, start, end);
        // The header shows the fields of the group's first record and the footer those of its
        // last, while Sum and Count cover the whole group in both.
        placeSection(group.header, contextAt(start, stop, start));
        placeGroups(level + 1, start, stop);
        placeSection(group.footer, contextAt(start, stop, stop - 1));
        // Not after the last record, so that the report footer follows on the same page.
        if (group.newPageAfter && stop < int(m_order.size()))
            m_newPagePending = true;
        start = stop;
    }
}

// The order of the steps matters: links and group columns are needed for selecting and sorting,
// groups can only be selected once sorted, and the body's bottom needs the compiled page footer.
Document Run::layout()
{
    compileFormulas();
    linkLists();
    for (const GroupSpec &g : t.groups)
        m_groupColumns.push_back(mainColumn(g.field, g.where));
    compileSection(t.reportHeader, false);
    compileSection(t.pageHeader, false);
    for (const GroupSpec &g : t.groups) {
        compileSection(g.header, false);
        compileSection(g.footer, false);
    }
    compileSection(t.detail, true);
    compileSection(t.pageFooter, false);
    compileSection(t.reportFooter, false);

    m_order = selectRecords();
    sortRecords(m_order);
    selectGroups(m_order);

    m_doc.title = t.title;
    m_doc.paper = t.page.size;
    m_doc.leftMargin = t.page.left;
    m_doc.landscape = t.page.landscape;
    const QSizeF paper = paperOf(t.page.size).size(QPageSize::Millimeter);
    // The paper's size is taken upright in millimetres, and landscape swaps width and height.
    m_doc.pageSize = t.page.landscape ? paper.transposed() : paper;
    m_bodyBottom = m_doc.pageSize.height() - t.page.bottom - pageFooterHeight();

    const int count = int(m_order.size());
    const Context all = contextAt(0, count, 0);
    startPage(all);
    // Set after the page header, so that a page on which no band is placed still gets its footer.
    m_last = all;
    placeSection(t.reportHeader, all);
    placeGroups(0, 0, count);
    // A break can still be waiting if the bands after it were all suppressed. The report footer
    // does not take it over.
    m_newPagePending = false;
    placeSection(t.reportFooter, contextAt(0, count, count - 1));
    finishPage();
    // Moves the document out of the run, so layout can be called only once for each Run.
    return std::move(m_doc);
}

} // namespace

Document layoutReport(const Template &report, const ReportData &data, const RunSettings &settings)
{
    Run run(report, data, settings);
    return run.layout();
}

} // namespace bx::report
