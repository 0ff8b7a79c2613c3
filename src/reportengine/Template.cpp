/*
 * Parses a report template from XML in one forward pass and returns it as a Template value, or
 * throws a ReportError that names the file, line and column. The reader's position is the shared
 * state: each read method starts on an element's start tag, takes the attributes first, then
 * consumes the children and stops on the matching end tag. That contract lets the nextChild()
 * loops nest. Unknown elements, unknown attributes and stray text are refused rather than skipped,
 * so a misspelt name is reported instead of being silently ignored.
 */
#include "reportengine/Template.h"
#include "reportengine/Formula.h"
#include "reportengine/ReportEngine.h"

#include <QFile>
#include <QXmlStreamReader>

namespace bx::report {

QString placeText(const QString &file, const Where &where)
{
    return QStringLiteral("in %1, line %2, column %3").arg(file).arg(where.line).arg(where.column);
}

namespace {

class Reader
{
public:
    // The device is not owned and must stay open for as long as the reader is used; the file name
    // serves the error messages and Template::file.
    Reader(QIODevice *device, QString file) : m_xml(device), m_file(std::move(file)) {}

    // Walks the children of <report> in whatever order they come. Sections use += so that a
    // repeated element adds its bands after the earlier ones, and that order is kept in the
    // template.
    Template read()
    {
        Template t;
        t.file = m_file;
        t.font.family = QStringLiteral("Sans Serif");
        t.font.size = 10;
        if (!nextElement())
            notXml(QStringLiteral("the file holds no template"));
        if (m_xml.name() != u"report")
            invalid(QStringLiteral("the template must start with <report>, not <%1>").arg(m_xml.name()));
        allow({"title"});
        t.title = text("title");
        // Remembered because <data> may stand anywhere among the children, so its absence is known
        // only after the loop.
        bool haveData = false;
        while (nextChild()) {
            // The name is a view into the reader's current token, so it must be compared before
            // the reader moves on. Each branch is chosen first and reads children afterwards.
            const auto name = m_xml.name();
            if (name == u"page") {
                allow({"size", "orientation", "left", "top", "right", "bottom"});
                // The present value is passed as the fallback, so a <page> that gives only
                // left="20" keeps the size and the other margins.
                t.page.size = text("size", t.page.size);
                const QString orientation = text("orientation", QStringLiteral("portrait"));
                if (orientation != u"portrait" && orientation != u"landscape")
                    invalid(QStringLiteral("orientation must be portrait or landscape, not \"%1\"").arg(orientation));
                t.page.landscape = orientation == u"landscape";
                t.page.left = number("left", t.page.left);
                t.page.top = number("top", t.page.top);
                t.page.right = number("right", t.page.right);
                t.page.bottom = number("bottom", t.page.bottom);
                if (t.page.size != u"A4" && t.page.size != u"A5" && t.page.size != u"Letter")
                    invalid(QStringLiteral("page size must be A4, A5 or Letter, not \"%1\"").arg(t.page.size));
                endEmpty();
            } else if (name == u"font") {
                allow({"family", "size"});
                t.font.family = text("family", t.font.family);
                t.font.size = number("size", t.font.size);
                endEmpty();
            } else if (name == u"data") {
                allow({});
                readData(t);
                haveData = true;
            } else if (name == u"formulas") {
                allow({});
                while (nextChild()) {
                    expectName("formula");
                    allow({"name"});
                    FormulaSpec f;
                    // Taken before the text is read, because readElementText() moves the reader to
                    // the end tag and an error would then point there.
                    f.where = where();
                    f.name = required("name");
                    f.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                    checkXml();
                    // Names are compared without regard to case, so "Total" and "total" clash. The
                    // error points at the second of them.
                    for (const FormulaSpec &other : t.formulas)
                        if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                            invalid(QStringLiteral("the formula %1 is named twice").arg(f.name), f.where);
                    t.formulas.append(f);
                }
            } else if (name == u"sort") {
                t.sort.append(readSort());
            } else if (name == u"group") {
                allow({"field", "order", "newPageAfter"});
                GroupSpec g;
                g.where = where();
                // The attributes belong to the start tag and must be read before nextChild()
                // leaves it.
                g.field = required("field");
                g.descending = order();
                g.newPageAfter = flag("newPageAfter", false);
                while (nextChild()) {
                    if (m_xml.name() == u"header")
                        g.header += readSection(true);
                    else if (m_xml.name() == u"footer")
                        g.footer += readSection(true);
                    else
                        unexpected();
                }
                t.groups.append(g);
            } else if (name == u"reportHeader") {
                t.reportHeader += readSection(true);
            } else if (name == u"pageHeader") {
                // Page headers and footers take bands only, so a <list> in them is refused; the
                // report, group and detail sections accept both.
                t.pageHeader += readSection(false);
            } else if (name == u"detail") {
                t.detail += readSection(true);
            } else if (name == u"pageFooter") {
                t.pageFooter += readSection(false);
            } else if (name == u"reportFooter") {
                t.reportFooter += readSection(true);
            } else {
                unexpected();
            }
        }
        if (!haveData)
            invalid(QStringLiteral("the template has no <data>"));
        return t;
    }

    [[noreturn]] void notXml(const QString &message)
    {
        throw ReportError{error::TemplateNotXml, QStringLiteral("The report template is not readable %1: %2")
                                                     .arg(placeText(m_file, where()), message)};
    }

private:
    // The position just after the token last read. For an element it has to be taken before its
    // children are read.
    Where where() const { return {int(m_xml.lineNumber()), int(m_xml.columnNumber())}; }

    [[noreturn]] void invalid(const QString &message, const Where &at)
    {
        throw ReportError{error::TemplateInvalid,
                          QStringLiteral("Error in the report template %1: %2").arg(placeText(m_file, at), message)};
    }
    [[noreturn]] void invalid(const QString &message) { invalid(message, where()); }
    [[noreturn]] void unexpected() { invalid(QStringLiteral("<%1> is not allowed here").arg(m_xml.name())); }

    // Must follow each readElementText(), which does not throw but records an error in the reader.
    // A child element inside plain text is well-formed XML in the wrong place, so it is reported
    // as an invalid template (20504); other errors mean broken XML (20503).
    void checkXml()
    {
        if (m_xml.hasError()) {
            if (m_xml.error() == QXmlStreamReader::CustomError || m_xml.error() == QXmlStreamReader::UnexpectedElementError)
                invalid(m_xml.errorString());
            notXml(m_xml.errorString());
        }
    }

    // The next start element at any depth (skipping the prolog); false at the end.
    bool nextElement()
    {
        // atEnd() is also true after a parse error, so the loop ends in both cases and checkXml()
        // tells them apart.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
        }
        checkXml();
        return false;
    }

    // The next child element of the current one; false at its end. Text
    // other than blanks between elements is refused.
    bool nextChild()
    {
        // Comments and blank text fall through to the next turn. An end tag seen here is the
        // parent's own, provided that each child was read to its end by the caller; a child left
        // half read would end the parent's loop too early.
        for (;;) {
            m_xml.readNext();
            checkXml();
            if (m_xml.isStartElement())
                return true;
            if (m_xml.isEndElement() || m_xml.atEnd())
                return false;
            if (m_xml.isCharacters() && !m_xml.isWhitespace())
                invalid(QStringLiteral("text \"%1\" is not allowed here").arg(m_xml.text().trimmed()));
        }
    }

    void expectName(const char *name)
    {
        if (m_xml.name() != QLatin1String(name))
            unexpected();
    }

    // Asking for a child also moves the reader onto the element's end tag, which the enclosing
    // loop relies on. It is therefore needed even for elements written as <font/>.
    void endEmpty()
    {
        if (nextChild())
            unexpected();
    }

    // Called before the attributes are used, so a misspelt one is reported rather than replaced by
    // its default.
    void allow(std::initializer_list<const char *> names)
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            bool known = false;
            for (const char *n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known)
                invalid(QStringLiteral("<%1> has no attribute \"%2\"").arg(m_xml.name(), a.name()));
        }
    }

    // The fallback stands in for a missing attribute only; one written as "" comes back empty.
    QString text(const char *name, const QString &fallback = {}) const
    {
        return m_xml.attributes().hasAttribute(QLatin1String(name)) ? m_xml.attributes().value(QLatin1String(name)).toString()
                                                                     : fallback;
    }

    QString required(const char *name)
    {
        // Blanks count as nothing, so field="  " fails just like a missing attribute.
        const QString value = text(name).trimmed();
        if (value.isEmpty())
            invalid(QStringLiteral("<%1> needs the attribute \"%2\"").arg(m_xml.name(), QLatin1String(name)));
        return value;
    }

    // A missing attribute gives the fallback, but an empty one is an error because it does not
    // convert. The conversion ignores the system's locale: "12.5" is read and "12,5" is refused.
    // Values beyond 10000 either way are refused with the same message.
    double number(const char *name, double fallback)
    {
        if (!m_xml.attributes().hasAttribute(QLatin1String(name)))
            return fallback;
        bool ok = false;
        const double value = text(name).trimmed().toDouble(&ok);
        if (!ok || value < -10000 || value > 10000)
            invalid(QStringLiteral("\"%1\" of <%2> must be a number, not \"%3\"").arg(QLatin1String(name), m_xml.name(), text(name)));
        return value;
    }

    // Unlike number(), an empty value counts as missing. The words are case-sensitive, so "True"
    // is refused.
    bool flag(const char *name, bool fallback)
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        if (value != u"true" && value != u"false")
            invalid(QStringLiteral("\"%1\" must be true or false, not \"%2\"").arg(QLatin1String(name), value));
        return value == u"true";
    }

    // True means descending; without the attribute the order is ascending.
    bool order()
    {
        const QString value = text("order", QStringLiteral("asc"));
        if (value != u"asc" && value != u"desc")
            invalid(QStringLiteral("order must be asc or desc, not \"%1\"").arg(value));
        return value == u"desc";
    }

    SortSpec readSort()
    {
        allow({"field", "order"});
        SortSpec s;
        s.where = where();
        s.field = required("field");
        s.descending = order();
        endEmpty();
        return s;
    }

    // The source attributes of a data element or join; children (alias,
    // sql, join, sort) are read by the caller's loop through readSourceChild.
    SourceSpec readSourceAttributes()
    {
        SourceSpec s;
        s.where = where();
        const QString table = text("table").trimmed(), query = text("query").trimmed();
        if (!table.isEmpty() && !query.isEmpty())
            invalid(QStringLiteral("<%1> has both a table and a query").arg(m_xml.name()));
        // With neither attribute the kind is Table for the time being and the source is empty. An
        // <sql> child may still change both, so finishSource() checks for a source after the
        // children have been read.
        s.kind = !query.isEmpty() ? SourceSpec::Kind::Query : SourceSpec::Kind::Table;
        s.source = !query.isEmpty() ? query : table;
        s.name = text("name").trimmed();
        return s;
    }

    // Completes a source once its children are known. Without a name a table or query goes by its
    // own name, so table="Pupils" is known as Pupils. SQL text is no use as a name, so there one
    // must be given.
    void finishSource(SourceSpec &s, bool haveSql, const Where &at)
    {
        if (!haveSql && s.source.isEmpty())
            invalid(QStringLiteral("a source needs a table, a query or <sql>"), at);
        if (s.name.isEmpty()) {
            if (s.kind == SourceSpec::Kind::Select)
                invalid(QStringLiteral("an <sql> source needs a name"), at);
            s.name = s.source;
        }
    }

    // Reads an alias or sql child of a source; false when it is neither.
    bool readSourceChild(SourceSpec &s, bool &haveSql)
    {
        if (m_xml.name() == u"alias") {
            allow({"field", "column"});
            s.aliases.append({required("field"), required("column")});
            endEmpty();
            return true;
        }
        if (m_xml.name() == u"sql") {
            allow({});
            // The flag is tested as well as the text because an empty <sql> leaves the source
            // empty, and a second one would otherwise be accepted.
            if (!s.source.isEmpty() || haveSql)
                invalid(QStringLiteral("a source has either a table, a query or one <sql>"));
            s.kind = SourceSpec::Kind::Select;
            s.source = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
            checkXml();
            haveSql = true;
            return true;
        }
        return false;
    }

    // Reads a <main>, <lookup> or <list>. Only a list takes from and to, where they are required,
    // and <sort> children; all three kinds take aliases, SQL and joins.
    DataSpec readDataSpec(bool isList)
    {
        if (isList)
            allow({"name", "table", "query", "from", "to"});
        else
            allow({"name", "table", "query"});
        DataSpec d;
        d.where = where();
        d.source = readSourceAttributes();
        if (isList) {
            d.from = required("from");
            d.to = required("to");
        }
        bool haveSql = false;
        while (nextChild()) {
            if (readSourceChild(d.source, haveSql))
                continue;
            if (m_xml.name() == u"join") {
                allow({"name", "table", "query", "from", "to", "kind"});
                JoinSpec j;
                j.where = where();
                j.source = readSourceAttributes();
                j.from = required("from");
                j.to = required("to");
                const QString kind = text("kind", QStringLiteral("inner"));
                if (kind != u"inner" && kind != u"left")
                    invalid(QStringLiteral("kind must be inner or left, not \"%1\"").arg(kind));
                j.keepUnmatched = kind == u"left";
                // A join has its own flag, so that SQL in the join and SQL in the surrounding
                // source do not count against each other.
                bool joinSql = false;
                while (nextChild())
                    if (!readSourceChild(j.source, joinSql))
                        unexpected();
                finishSource(j.source, joinSql, j.where);
                d.joins.append(j);
            } else if (isList && m_xml.name() == u"sort") {
                d.sort.append(readSort());
            } else {
                unexpected();
            }
        }
        finishSource(d.source, haveSql, d.where);
        return d;
    }

    void readData(Template &t)
    {
        bool haveMain = false;
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == u"main") {
                if (haveMain)
                    invalid(QStringLiteral("<data> has more than one <main>"));
                t.main = readDataSpec(false);
                haveMain = true;
            } else if (name == u"lookup") {
                t.lookups.append(readDataSpec(false));
            } else if (name == u"list") {
                t.lists.append(readDataSpec(true));
            } else {
                unexpected();
            }
        }
        if (!haveMain)
            invalid(QStringLiteral("<data> has no <main>"));
        // Compared in lower case and after the whole of <data> is read, when default names have
        // been filled in. Two lookups on the same table without names therefore clash, and one of
        // them needs a name attribute.
        QStringList names{t.main.source.name.toLower()};
        auto checkName = [&](const DataSpec &d) {
            if (names.contains(d.source.name.toLower()))
                invalid(QStringLiteral("the source name %1 is used twice").arg(d.source.name), d.where);
            names.append(d.source.name.toLower());
        };
        for (const DataSpec &d : t.lookups)
            checkName(d);
        for (const DataSpec &d : t.lists)
            checkName(d);
    }

    Style readStyle()
    {
        Style s;
        // An empty family and a size of 0 record that the object did not set them.
        s.family = text("family");
        s.size = number("size", 0);
        s.bold = flag("bold", false);
        s.italic = flag("italic", false);
        const QString align = text("align", QStringLiteral("left"));
        if (align == u"left")
            s.align = Qt::AlignLeft;
        else if (align == u"center")
            s.align = Qt::AlignHCenter;
        else if (align == u"right")
            s.align = Qt::AlignRight;
        else
            invalid(QStringLiteral("align must be left, center or right, not \"%1\"").arg(align));
        s.colour = colour("colour", Qt::black);
        return s;
    }

    QColor colour(const char *name, const QColor &fallback)
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        const QColor c = QColor::fromString(value);
        // QColor also understands names such as "red", so the leading # is tested separately to
        // keep them out.
        if (!c.isValid() || !value.startsWith(u'#'))
            invalid(QStringLiteral("\"%1\" must be a colour #rrggbb, not \"%2\"").arg(QLatin1String(name), value));
        return c;
    }

    // Reads one drawable object of a band. Lines return early because they have end points instead
    // of a size; boxes and the text kinds share position, size and suppress.
    ObjectSpec readObject()
    {
        ObjectSpec o;
        o.where = where();
        const auto name = m_xml.name();
        if (name == u"line") {
            allow({"x1", "y1", "x2", "y2", "width", "colour", "suppress"});
            o.kind = ObjectSpec::Kind::Line;
            o.x = number("x1", 0);
            o.y = number("y1", 0);
            // For a line, w and h hold the second end point and not an extent: x1="10" x2="60"
            // gives x 10 and w 60, not 50. That is why lines skip the test for negative sizes
            // below.
            o.w = number("x2", 0);
            o.h = number("y2", 0);
            o.penWidth = number("width", 0.2);
            o.style.colour = colour("colour", Qt::black);
            o.suppress = text("suppress");
            endEmpty();
            return o;
        }
        const bool box = name == u"box";
        if (box) {
            allow({"x", "y", "w", "h", "width", "colour", "fill", "suppress"});
            o.kind = ObjectSpec::Kind::Box;
            o.penWidth = number("width", 0.2);
            o.style.colour = colour("colour", Qt::black);
            // Without the attribute the fill stays an invalid QColor, which tells it apart from a
            // chosen colour.
            o.fill = colour("fill", QColor());
        } else if (name == u"text" || name == u"field" || name == u"formula") {
            // The one attribute that differs between the three kinds. <text> has none, so it names
            // "suppress" a second time, which changes nothing in the allowed list.
            const char *source = name == u"field" ? "field" : name == u"formula" ? "expr" : "suppress";
            allow({"x", "y", "w", "h", "family", "size", "bold", "italic", "align", "colour", "format", "grow",
                   "suppress", source});
            o.style = readStyle();
            o.format = text("format");
            o.grow = flag("grow", false);
        } else {
            unexpected();
        }
        o.x = number("x", 0);
        o.y = number("y", 0);
        o.w = number("w", 0);
        o.h = number("h", 0);
        if (o.w < 0 || o.h < 0)
            invalid(QStringLiteral("a width or height below 0"));
        o.suppress = text("suppress");
        if (name == u"text") {
            o.kind = ObjectSpec::Kind::Text;
            // This reads up to the end tag by itself, so <text> returns without endEmpty(). The
            // attributes were all taken before it, since they are gone once the reader moves.
            o.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            checkXml();
            return o;
        }
        if (name == u"field") {
            o.kind = ObjectSpec::Kind::Field;
            o.text = required("field");
        } else if (name == u"formula") {
            o.kind = ObjectSpec::Kind::Formula;
            o.text = required("expr");
        }
        endEmpty();
        return o;
    }

    std::shared_ptr<BandSpec> readBand()
    {
        allow({"height", "suppress", "newPageBefore"});
        auto band = std::make_shared<BandSpec>();
        band->where = where();
        band->height = number("height", 0);
        if (band->height < 0)
            invalid(QStringLiteral("a band's height below 0"));
        band->suppress = text("suppress");
        band->newPageBefore = flag("newPageBefore", false);
        while (nextChild())
            band->objects.append(readObject());
        return band;
    }

    // The bands (and, where lists may go, list placements) of the current element.
    Section readSection(bool listsAllowed)
    {
        allow({});
        Section section;
        while (nextChild()) {
            if (m_xml.name() == u"band") {
                section.append({readBand(), nullptr});
            } else if (listsAllowed && m_xml.name() == u"list") {
                allow({"name", "showEmpty"});
                auto list = std::make_shared<ListPlacement>();
                list->where = where();
                list->list = required("name");
                list->showEmpty = flag("showEmpty", false);
                while (nextChild()) {
                    if (m_xml.name() == u"header")
                        list->header += readSection(false);
                    else if (m_xml.name() == u"detail")
                        list->detail += readSection(false);
                    else if (m_xml.name() == u"footer")
                        list->footer += readSection(false);
                    else
                        unexpected();
                }
                section.append({nullptr, list});
            } else {
                unexpected();
            }
        }
        return section;
    }

    QXmlStreamReader m_xml;
    QString m_file;
};

} // namespace

Template readTemplate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError{error::TemplateNotFound,
                          QStringLiteral("The report template %1 cannot be opened: %2").arg(path, file.errorString())};
    // The file is declared before the reader and so outlives it; it closes when the function
    // returns or throws.
    Reader reader(&file, path);
    return reader.read();
}

} // namespace bx::report
