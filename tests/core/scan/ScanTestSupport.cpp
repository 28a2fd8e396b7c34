/*
 * Helpers shared by the scan tests. A classifier looks names up in a fixed table before falling
 * back to the default rules. Other helpers drain an event stream into a vector, and check an event
 * sequence against the stream's ordering and accounting rules. The last one replays recorded
 * events through the engine's own folding to get a result. A typical test collects events,
 * validates them, then folds them and compares the result with a model.
 */
#include "tests/core/scan/ScanTestSupport.h"

#include "core/taxonomy/DefaultClassifier.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <unordered_map>

#include <gtest/gtest.h>

namespace bytemere::testing {

// An exact, case-sensitive match on the whole name wins. The path, type and extension are used
// only by the fallback.
Classification NameClassifier::classify(std::string_view path, std::string_view name, ObjType type,
    std::optional<std::string_view> extension, PathExists exists) const
{
    if (const auto found = byName_.find(name); found != byName_.end()) {
        return found->second;
    }
    // A fresh DefaultClassifier is built for each unmatched name.
    return DefaultClassifier().classify(path, name, type, extension, exists);
}

std::vector<ScanEvent> collectEvents(EventStream& stream)
{
    std::vector<ScanEvent> events;
    // Reads until next() returns no value.
    while (auto event = stream.next()) {
        events.push_back(std::move(*event));
    }
    return events;
}

void expectWellFormedEvents(const std::vector<ScanEvent>& events)
{
    // ASSERT inside a void helper ends only this function. The caller sees the failure through
    // HasFailure.
    ASSERT_FALSE(events.empty());
    if (std::holds_alternative<ScanError>(events.front())) {
        EXPECT_EQ(events.size(), 1u) << "a failed scan sends nothing else";
        return;
    }
    ASSERT_GE(events.size(), 2u);
    ASSERT_TRUE(std::holds_alternative<ScanSummary>(events.back())) << "the last event is finished";
    ASSERT_TRUE(std::holds_alternative<ScanProgress>(events[events.size() - 2])) << "a progress event before it";

    // Shadow of the folder tree built from the deltas so far, used to check parents and the totals
    // of each batch.
    std::unordered_map<std::uint32_t, std::optional<std::uint32_t>> records; // id -> parent
    std::unordered_map<std::uint32_t, DirAggregate> latest;
    std::uint32_t nextID = 0;
    ScanProgress lastProgress;
    // Stops before the final summary, which is checked after the loop.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        const ScanEvent& event = events[i];
        ASSERT_FALSE(std::holds_alternative<ScanSummary>(event)) << "finished comes once, at the end";
        ASSERT_FALSE(std::holds_alternative<ScanError>(event)) << "failed comes alone";
        if (const auto* progress = std::get_if<ScanProgress>(&event)) {
            // Progress must directly follow a snapshot, unless it is the last event before the
            // summary.
            const bool afterSnapshot = i > 0 && std::holds_alternative<ScanDelta>(events[i - 1]);
            EXPECT_TRUE(afterSnapshot || i + 2 == events.size())
                << "a progress event without a snapshot only at the end (event " << i << ")";
            EXPECT_GE(progress->entriesSeen, lastProgress.entriesSeen);
            EXPECT_GE(progress->bytesSeen, lastProgress.bytesSeen);
            EXPECT_GE(progress->directoriesSeen, lastProgress.directoriesSeen);
            // nextID never goes down, so this count includes folders that were sent and later
            // removed.
            EXPECT_EQ(progress->directoriesSeen, nextID) << "progress counts the folders sent so far";
            lastProgress = *progress;
            continue;
        }
        const ScanDelta& delta = std::get<ScanDelta>(event);
        ASSERT_TRUE(std::holds_alternative<ScanProgress>(events[i + 1])) << "every snapshot is followed by progress";
        EXPECT_FALSE(delta.isEmpty());
        for (const DirRecord& record : delta.newDirectories) {
            // Ids must be consecutive from 0 in the order records are sent.
            EXPECT_EQ(record.id, nextID++) << "ids in walk order";
            EXPECT_FALSE(records.contains(record.id)) << "a folder's record is sent once";
            if (record.id == 0) {
                EXPECT_FALSE(record.parentID.has_value());
                EXPECT_TRUE(record.flags.isEmpty()) << "the root's record carries no flags";
            } else {
                ASSERT_TRUE(record.parentID.has_value());
                EXPECT_TRUE(records.contains(*record.parentID)) << "parent record first, for " << record.path;
            }
            records.emplace(record.id, record.parentID);
        }
        std::set<std::uint32_t> seenHere;
        for (const DirAggregate& aggregate : delta.updatedAggregates) {
            EXPECT_TRUE(seenHere.insert(aggregate.id).second) << "one aggregate per folder per snapshot";
            EXPECT_TRUE(records.contains(aggregate.id)) << "record no later than the first aggregate";
            // Every byte falls in exactly one category and one stratum, so each array must sum to
            // totalBytes.
            EXPECT_EQ(
                std::accumulate(aggregate.bytesByCategory.begin(), aggregate.bytesByCategory.end(), std::int64_t {0}),
                aggregate.totalBytes);
            EXPECT_EQ(
                std::accumulate(aggregate.bytesByStratum.begin(), aggregate.bytesByStratum.end(), std::int64_t {0}),
                aggregate.totalBytes);
            EXPECT_LE(aggregate.ownBytes, aggregate.totalBytes);
            // Bits outside the six defined flags (0x3F) must stay clear.
            EXPECT_EQ(aggregate.flags.rawValue & 0xC0, 0);
            // A later aggregate for the same folder may only grow: every total, bucket and flag is
            // at least its earlier value.
            if (const auto before = latest.find(aggregate.id); before != latest.end()) {
                const DirAggregate& old = before->second;
                EXPECT_GE(aggregate.totalBytes, old.totalBytes);
                EXPECT_GE(aggregate.totalCount, old.totalCount);
                EXPECT_GE(aggregate.ownBytes, old.ownBytes);
                EXPECT_GE(aggregate.newestMtimeSec, old.newestMtimeSec);
                for (std::size_t c = 0; c < aggregate.bytesByCategory.size(); ++c) {
                    EXPECT_GE(aggregate.bytesByCategory[c], old.bytesByCategory[c]);
                }
                for (std::size_t s = 0; s < aggregate.bytesByStratum.size(); ++s) {
                    EXPECT_GE(aggregate.bytesByStratum[s], old.bytesByStratum[s]);
                }
                EXPECT_TRUE(aggregate.flags.contains(old.flags)) << "flags are only ever added";
                EXPECT_TRUE(aggregate.countedInParent || !old.countedInParent) << "a counted folder stays counted";
            }
            // A folder not counted in its parent, such as one that was not read, must hold
            // nothing. The root is always counted.
            if (!aggregate.countedInParent) {
                EXPECT_NE(aggregate.id, 0u) << "the root counts";
                EXPECT_EQ(aggregate.totalBytes, 0) << "a folder not read holds nothing";
                EXPECT_EQ(aggregate.totalCount, 0);
            }
            latest.insert_or_assign(aggregate.id, aggregate);
        }
        // Only a leaf folder that holds nothing and was never counted may leave, which matches a
        // folder found gone when read.
        for (const std::uint32_t id : delta.removedDirectories) {
            ASSERT_TRUE(records.contains(id)) << "a folder leaves the tree after its record";
            EXPECT_NE(id, 0u) << "the root never leaves";
            for (const auto& [other, parent] : records) {
                EXPECT_NE(parent, std::optional<std::uint32_t>(id)) << "a folder that leaves has no subfolders";
            }
            if (const auto last = latest.find(id); last != latest.end()) {
                EXPECT_EQ(last->second.totalBytes, 0) << "a folder that leaves holds nothing";
                EXPECT_EQ(last->second.totalCount, 0);
                EXPECT_FALSE(last->second.countedInParent) << "a folder that leaves was never counted";
            }
            records.erase(id);
            latest.erase(id);
        }
        // Every change reaches the whole chain of ancestors in the same batch, so after each snapshot
        // a folder's total is exactly its own bytes plus its subfolders' totals.
        // And a folder's count holds each subfolder counted in it, with all that one holds.
        std::unordered_map<std::uint32_t, std::int64_t> childBytes;
        std::unordered_map<std::uint32_t, std::int64_t> childCounts;
        for (const auto& [id, parent] : records) {
            ASSERT_TRUE(latest.contains(id)) << "every folder sent has an aggregate by the end of its batch";
            if (parent) {
                const DirAggregate& child = latest.at(id);
                childBytes[*parent] += child.totalBytes;
                // A counted child adds itself plus everything it holds. A child with totalCount 3
                // adds 4. GE is used because the parent's own entries count too.
                childCounts[*parent] += child.countedInParent ? child.totalCount + 1 : 0;
            }
        }
        for (const auto& [id, aggregate] : latest) {
            // Exact equality holds only because each change reaches every ancestor in the same
            // batch.
            EXPECT_EQ(aggregate.totalBytes, aggregate.ownBytes + childBytes[id]) << "folder " << id << ", event " << i;
            EXPECT_GE(aggregate.totalCount, childCounts[id]) << "folder " << id << ", event " << i;
        }
    }
    const ScanSummary& summary = std::get<ScanSummary>(events.back());
    EXPECT_EQ(summary.directoriesSeen, nextID);
    EXPECT_EQ(summary.rootID, 0u);
    // Only checked when the root's aggregate was sent.
    if (const auto root = latest.find(0); root != latest.end()) {
        EXPECT_EQ(summary.totalBytes, root->second.totalBytes);
        EXPECT_EQ(summary.totalCount, root->second.totalCount);
    }
}

ScanResult foldEvents(const std::vector<ScanEvent>& events)
{
    // Replays the events through a fresh stream, so ScanEngine::fold builds the result exactly as
    // it would for a live scan.
    auto [stream, sender] = EventStream::make();
    for (const ScanEvent& event : events) {
        sender.send(event);
    }
    sender.finish();
    ScanResult result = ScanEngine::fold(stream);
    // Sorted by id then path, as in ModelScan::run, so notable files compare element by element
    // whatever order they arrived in.
    std::sort(result.notableFiles.begin(), result.notableFiles.end(),
        [](const FileRecord& a, const FileRecord& b) { return std::tie(a.id, a.path) < std::tie(b.id, b.path); });
    return result;
}

} // namespace bytemere::testing
