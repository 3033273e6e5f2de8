#include "storage/feed_sync_record.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "storage/json_members.h"
#include "text/utc_time.h"

namespace tavrion::storage {
namespace {

constexpr const char* kEndedAtMember = "ended_at";
constexpr const char* kFeedsMember = "feeds";
constexpr const char* kNameMember = "name";
constexpr const char* kResultMember = "result";
constexpr const char* kEntriesMember = "entries";
constexpr const char* kSetsMember = "sets";
constexpr const char* kMaliciousUrlsMember = "malicious_urls";
constexpr const char* kMaliciousDomainsMember = "malicious_domains";
constexpr const char* kPiracyDomainsMember = "piracy_domains";

constexpr const char* kNotARecordProblem = "non è un registro della sincronizzazione dei feed";

struct ResultName {
    FeedSyncResult result;
    std::string_view name;
};
constexpr std::array<ResultName, 4> kResultNames{{
    {FeedSyncResult::downloaded, "downloaded"},
    {FeedSyncResult::cached, "cached"},
    {FeedSyncResult::failed, "failed"},
    {FeedSyncResult::not_asked, "not_asked"},
}};

std::string_view name_of(FeedSyncResult result) {
    return std::ranges::find(kResultNames, result, &ResultName::result)->name;
}

std::optional<FeedSyncResult> result_named(std::string_view name) {
    const auto found = std::ranges::find(kResultNames, name, &ResultName::name);
    if (found == kResultNames.end()) {
        return std::nullopt;
    }
    return found->result;
}

std::optional<FeedSyncFeed> feed_from(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const std::string* name = string_member(value, kNameMember);
    const std::string* result_text = string_member(value, kResultMember);
    const auto entries = count_member(value, kEntriesMember);
    if (name == nullptr || name->empty() || name->size() > kMaxFeedNameBytes ||
        result_text == nullptr || !entries) {
        return std::nullopt;
    }
    const auto result = result_named(*result_text);
    if (!result) {
        return std::nullopt;
    }
    return FeedSyncFeed{*name, *result, *entries};
}

std::optional<FeedSetSizes> sets_from(const Json* value) {
    if (value == nullptr || !value->is_object()) {
        return std::nullopt;
    }
    const auto urls = count_member(*value, kMaliciousUrlsMember);
    const auto domains = count_member(*value, kMaliciousDomainsMember);
    const auto piracy = count_member(*value, kPiracyDomainsMember);
    if (!urls || !domains || !piracy) {
        return std::nullopt;
    }
    return FeedSetSizes{*urls, *domains, *piracy};
}

}  // namespace

Json feed_sync_record_json(const FeedSyncRecord& record) {
    Json feeds = Json::array();
    for (const FeedSyncFeed& feed : record.feeds) {
        feeds.push_back({{kNameMember, feed.name},
                         {kResultMember, name_of(feed.result)},
                         {kEntriesMember, feed.entries}});
    }
    return {{kEndedAtMember, text::utc_timestamp(record.ended_at)},
            {kFeedsMember, std::move(feeds)},
            {kSetsMember,
             {{kMaliciousUrlsMember, record.sets.malicious_urls},
              {kMaliciousDomainsMember, record.sets.malicious_domains},
              {kPiracyDomainsMember, record.sets.piracy_domains}}}};
}

std::optional<FeedSyncRecord> feed_sync_record_from(const Json& document) {
    if (!document.is_object()) {
        return std::nullopt;
    }
    const std::string* ended_text = string_member(document, kEndedAtMember);
    const Json* feeds = member(document, kFeedsMember);
    const auto sets = sets_from(member(document, kSetsMember));
    if (ended_text == nullptr || feeds == nullptr || !feeds->is_array() ||
        feeds->size() > kMaxRecordedFeeds || !sets) {
        return std::nullopt;
    }
    const auto ended_at = text::parse_utc_timestamp(*ended_text);
    if (!ended_at) {
        return std::nullopt;
    }
    FeedSyncRecord record{*ended_at, {}, *sets};
    for (const Json& value : *feeds) {
        auto feed = feed_from(value);
        if (!feed) {
            return std::nullopt;
        }
        record.feeds.push_back(std::move(*feed));
    }
    return record;
}

FeedSyncRecordRead read_feed_sync_record(const std::filesystem::path& file) {
    DocumentRead read = read_document(file, kFeedSyncRecordDocument);
    if (read.state != DocumentState::usable) {
        return {read.state, std::nullopt, std::move(read.problem)};
    }
    auto record = feed_sync_record_from(read.value);
    if (!record) {
        return {DocumentState::unusable, std::nullopt, kNotARecordProblem};
    }
    return {DocumentState::usable, std::move(record), {}};
}

WriteOutcome write_feed_sync_record(const std::filesystem::path& file,
                                    const FeedSyncRecord& record) {
    return write_document(file, feed_sync_record_json(record));
}

}  // namespace tavrion::storage
