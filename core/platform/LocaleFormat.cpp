#include "core/platform/LocaleFormat.h"

#include <QDateTime>
#include <QLocale>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace bytemere::platform {

namespace {

struct SizeUnit {
    std::string_view name;
    int fractionDigits;
};

constexpr std::array<SizeUnit, 6> sizeUnits {{
    {"KB", 0},
    {"MB", 1},
    {"GB", 2},
    {"TB", 2},
    {"PB", 2},
    {"EB", 2},
}};

} // namespace

std::string groupedInteger(std::int64_t value)
{
    return QLocale().toString(static_cast<qlonglong>(value)).toStdString();
}

std::string fileSizeText(std::int64_t bytes)
{
    if (bytes == 0) {
        return "Zero KB";
    }
    const QLocale locale;
    const std::uint64_t magnitude
        = bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    const QString sign = bytes < 0 ? locale.negativeSign() : QString();
    if (magnitude < 1000) {
        return (sign + locale.toString(static_cast<qulonglong>(magnitude)) + (magnitude == 1 ? " byte" : " bytes"))
            .toStdString();
    }
    double value = static_cast<double>(magnitude);
    std::size_t unit = 0;
    value /= 1000;
    while (true) {
        const double scale = std::pow(10.0, sizeUnits[unit].fractionDigits);
        const double rounded = std::round(value * scale) / scale;
        // 999,999 bytes round to 1,000 KB; that is shown as 1 MB.
        if (rounded >= 1000 && unit + 1 < sizeUnits.size()) {
            value /= 1000;
            ++unit;
            continue;
        }
        int digits = sizeUnits[unit].fractionDigits;
        auto scaled = static_cast<long long>(std::llround(rounded * scale));
        while (digits > 0 && scaled % 10 == 0) {
            scaled /= 10;
            --digits;
        }
        return (sign + locale.toString(rounded, 'f', digits) + " "
            + QString::fromUtf8(sizeUnits[unit].name.data(), static_cast<qsizetype>(sizeUnits[unit].name.size())))
            .toStdString();
    }
}

std::string abbreviatedDate(double secondsSince1970)
{
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday and the separators around it go; a separator between remaining parts stays.
    if (const qsizetype weekday = format.indexOf(QLatin1String("dddd")); weekday >= 0) {
        const auto isSeparator = [](QChar c) { return c == u',' || c.isSpace(); };
        qsizetype start = weekday;
        while (start > 0 && isSeparator(format[start - 1])) {
            --start;
        }
        qsizetype end = weekday + 4;
        while (end < format.size() && isSeparator(format[end])) {
            ++end;
        }
        format.replace(start, end - start, start == 0 || end == format.size() ? QString() : QStringLiteral(" "));
    }
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const auto seconds = static_cast<qint64>(std::floor(secondsSince1970));
    const QDate date = QDateTime::fromSecsSinceEpoch(seconds).date();
    return locale.toString(date, format.trimmed()).toStdString();
}

} // namespace bytemere::platform
