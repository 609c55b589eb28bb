// Reading a typical update description, against pugixml parsing the same bytes
// in place with no reading rules applied (the floor our reader stands on), and
// the well-formedness check alone.
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "platform/xml/WellFormed.h"
#include "services/UpdateInfo.h"

namespace {

std::string typicalDescription(int noteLines) {
    std::string notes;
    for (int i = 0; i < noteLines; ++i) notes += (i ? "&amp;" : "") + std::string("修复了一些问题，提升了页面加载速度 ") + std::to_string(i);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <update>\n    <version value=\"2.3.1\"/>\n"
           "    <minversion value=\"2.0.0\"/>\n    <url value=\"http://m.example.test/download/\"/>\n"
           "    <title>Pandori升级了</title>\n    <text><![CDATA[" + notes + "]]></text>\n"
           "    <button1 value=\"体验新版\"/>\n    <button2 value=\"下次再说\"/>\n  </update>\n</root>\n";
}

void BM_ReadUpdateDescription(benchmark::State& state) {
    const std::string bytes = typicalDescription(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(UpdateInfo::read(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadUpdateDescription)->Arg(4)->Arg(64)->Arg(1024);

void BM_PugixmlParseOnly(benchmark::State& state) {
    const std::string bytes = typicalDescription(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(bytes.data(), bytes.size(), pugi::parse_minimal));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PugixmlParseOnly)->Arg(4)->Arg(64)->Arg(1024);

// The share of the reader's time that goes to libxml2's well-formedness check.
void BM_WellFormedCheckOnly(benchmark::State& state) {
    const std::string bytes = typicalDescription(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(platform::xml::isWellFormedUtf8Xml(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WellFormedCheckOnly)->Arg(4)->Arg(64)->Arg(1024);

}  // namespace
