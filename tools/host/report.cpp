#include "tools/host/report.h"

#include <cmath>
#include <cstdio>
#include <variant>

#include "tools/host/number_text.h"

namespace mv::host {

namespace {

// A field's value; std::monostate is an absent value (JSON null, empty CSV).
struct Ranges {
    const std::vector<FrameRange>* ranges;
    double rate;
};
using Value = std::variant<std::monostate, bool, long long, double, std::string, Ranges>;
struct Field {
    const char* name;
    Value value;
};
using Record = std::vector<Field>;

// The columns of a CSV report: the fields of a channel's record, in order.
constexpr const char* kColumns[] = {"schema_version",
                                    "file",
                                    "channel",
                                    "status",
                                    "error",
                                    "warning",
                                    "format",
                                    "sample_rate",
                                    "declared_frames",
                                    "frames",
                                    "precision",
                                    "largest_slew",
                                    "largest_slew_frame",
                                    "largest_slew_seconds",
                                    "largest_slew_at_first_sample",
                                    "sample_peak",
                                    "nan_samples",
                                    "infinite_samples",
                                    "ceiling_1970",
                                    "ceiling_1990",
                                    "over_1970_samples",
                                    "over_1970_ranges",
                                    "over_1990_samples",
                                    "over_1990_ranges",
                                    "output"};

Value Text(const std::string& text) {
    return text.empty() ? Value() : Value(text);
}
Value Finite(double value) {
    return std::isfinite(value) ? Value(value) : Value();
}

Record FileFields(const FileAnalysis& analysis, const char* channel) {
    return {{"schema_version", static_cast<long long>(kReportSchemaVersion)},
            {"file", analysis.job.input},
            {"channel", channel == nullptr ? Value() : Value(std::string(channel))},
            {"status", std::string(analysis.exitCode == 0 ? "ok" : "error")},
            {"error", Text(analysis.error)},
            {"warning", Text(analysis.warning)}};
}

Record ChannelRecord(const FileAnalysis& analysis, const char* name,
                     const ChannelStatistics& channel) {
    const double rate = analysis.sampleRate;
    const bool moved = channel.largestFrame() >= 0;
    Record record = FileFields(analysis, name);
    const Record fields = {
        {"format", analysis.format},
        {"sample_rate", static_cast<long long>(rate)},
        {"declared_frames", analysis.declaredFrames < 0 ? Value() : Value(analysis.declaredFrames)},
        {"frames", analysis.framesRead},
        {"precision", std::string(analysis.doublePrecision ? "double" : "single")},
        {"largest_slew", channel.largest()},
        {"largest_slew_frame", moved ? Value(channel.largestFrame()) : Value()},
        {"largest_slew_seconds",
         moved ? Value(static_cast<double>(channel.largestFrame()) / rate) : Value()},
        {"largest_slew_at_first_sample", channel.largestFrame() == 0},
        {"sample_peak", channel.samplePeak() < 0 ? Value() : Finite(channel.samplePeak())},
        {"nan_samples", channel.nanSamples()},
        {"infinite_samples", channel.infiniteSamples()},
        {"ceiling_1970", channel.ceilings().lower},
        {"ceiling_1990", channel.ceilings().upper},
        {"over_1970_samples", channel.overLower().samples},
        {"over_1970_ranges", Ranges{&channel.overLower().ranges, rate}},
        {"over_1990_samples", channel.overUpper().samples},
        {"over_1990_ranges", Ranges{&channel.overUpper().ranges, rate}},
        {"output", Text(analysis.job.output)}};
    record.insert(record.end(), fields.begin(), fields.end());
    return record;
}

std::vector<Record> Records(const std::vector<FileAnalysis>& analyses) {
    std::vector<Record> records;
    for (const FileAnalysis& analysis : analyses) {
        if (analysis.channels.empty()) {
            records.push_back(FileFields(analysis, nullptr));
            continue;
        }
        records.push_back(ChannelRecord(analysis, "left", analysis.channels[0]));
        records.push_back(ChannelRecord(analysis, "right", analysis.channels[1]));
    }
    return records;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Seconds(long long frame, double rate) {
    return FormatNumber(static_cast<double>(frame) / rate);
}

// The text of a flag or number, the same in both formats.
struct ScalarText {
    std::string operator()(bool value) const { return value ? "true" : "false"; }
    std::string operator()(long long value) const { return std::to_string(value); }
    std::string operator()(double value) const { return FormatNumber(value); }
};

struct JsonValue : ScalarText {
    using ScalarText::operator();
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(const std::string& value) const { return JsonString(value); }
    std::string operator()(const Ranges& value) const {
        std::string out = "[";
        for (const FrameRange& range : *value.ranges)
            out += std::string(out.size() > 1 ? ", " : "") +
                   "{\"first_frame\": " + std::to_string(range.first) +
                   ", \"last_frame\": " + std::to_string(range.last) +
                   ", \"start_seconds\": " + Seconds(range.first, value.rate) +
                   ", \"end_seconds\": " + Seconds(range.last, value.rate) + "}";
        return out + "]";
    }
};

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct CsvValue : ScalarText {
    using ScalarText::operator();
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(const std::string& value) const { return CsvField(value); }
    std::string operator()(const Ranges& value) const {
        std::string out;
        for (const FrameRange& range : *value.ranges)
            out += (out.empty() ? "" : " ") + Seconds(range.first, value.rate) + "-" +
                   Seconds(range.last, value.rate);
        return out;
    }
};

std::string Json(const std::vector<Record>& records) {
    std::string out = "{\"schema\": \"mvhost-slew-report\", \"schema_version\": " +
                      std::to_string(kReportSchemaVersion) + ", \"records\": [";
    for (size_t r = 0; r < records.size(); ++r) {
        out += r == 0 ? "\n  {" : ",\n  {";
        for (size_t f = 0; f < records[r].size(); ++f)
            out += (f == 0 ? "" : ", ") + JsonString(records[r][f].name) + ": " +
                   std::visit(JsonValue{}, records[r][f].value);
        out += "}";
    }
    return out + "\n]}\n";
}

std::string Csv(const std::vector<Record>& records) {
    std::string out;
    for (const char* column : kColumns) out += std::string(out.empty() ? "" : ",") + column;
    out += "\r\n";
    for (const Record& record : records) {
        std::string line;
        for (size_t c = 0; c < std::size(kColumns); ++c) {
            if (c > 0) line += ',';
            for (const Field& field : record)
                if (std::string(field.name) == kColumns[c])
                    line += std::visit(CsvValue{}, field.value);
        }
        out += line + "\r\n";
    }
    return out;
}

}  // namespace

std::string Report(const std::vector<FileAnalysis>& analyses, ReportFormat format) {
    const std::vector<Record> records = Records(analyses);
    return format == ReportFormat::Json ? Json(records) : Csv(records);
}

}  // namespace mv::host
