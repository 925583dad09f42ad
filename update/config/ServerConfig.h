#pragma once
// Fetching a server configuration file and mapping it onto its record: both managers work
// alike.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/logging/Debugger.h"
#include "net/HttpClient.h"
#include "stage/reflect/ValueJson.h"

namespace Game::Config {

// GETs `url`; on an answer maps it onto a record kept by `store` (a text that does not map
// is logged and leaves the record as it was) and reports true; without one reports false.
template <class Record>
void FetchServerConfig(const std::string& url, int timeout, std::function<void(Record)> store,
                       std::function<void(bool)> initCallback) {
  auto onText = [store = std::move(store), initCallback](const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    Record record;
    std::string error;
    if (!json.is_discarded() && Stage::FromJson(json, record, error))
      store(std::move(record));
    else
      Framework::Debugger::Debugger::LogError("配置格式不正确！");
    if (initCallback) initCallback(true);
  };
  auto onError = [initCallback](const std::string&) {
    if (initCallback) initCallback(false);
  };
  Framework::Net::HttpClient::CreateGet(url, timeout, std::move(onText), std::move(onError))->Execute();
}

}  // namespace Game::Config
