/*
 * Sends one blocking HTTP request at a time through a single libcurl easy handle that the client
 * reuses. The handle is driven through a multi handle, so the calling thread can check the abort
 * flag between short polls. Get and Post both go through Perform. Perform resets the handle, sets
 * it up, runs it until it completes, hits the deadline or is aborted, and then detaches it for the
 * next request. Reply bytes pass through Receive into a buffer capped at kMaxBody.
 */
#include "online/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

// libcurl's global set-up is not thread-safe; the first client is made on the main thread.
void InitialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Received {
  std::string body;
  bool cut = false;
};

// Appends only what fits under kMaxBody. For example, with 4000 bytes kept and a 200-byte chunk,
// room is 96: those 96 are kept, cut is set, and returning 0 makes libcurl stop with a write
// error. A chunk that fits exactly returns its full size and cuts nothing.
size_t Receive(char* data, size_t size, size_t count, void* user) {
  auto& received = *static_cast<Received*>(user);
  const size_t bytes = size * count;
  const size_t room = THttpClient::kMaxBody - received.body.size();
  received.body.append(data, std::min(bytes, room));
  if (bytes > room) {
    received.cut = true;
    return 0;  // the rest is not read at all
  }
  return bytes;
}

constexpr int kPollMilliseconds = 100;

}  // namespace

struct THttpClient::Handles {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
};

// A handle that fails to initialise stays null, and Perform then answers every request with the
// default reply.
THttpClient::THttpClient() : handles_(std::make_unique<Handles>()) {
  InitialiseCurl();
  handles_->easy = curl_easy_init();
  handles_->multi = curl_multi_init();
}

THttpClient::~THttpClient() {
  curl_multi_cleanup(handles_->multi);
  curl_easy_cleanup(handles_->easy);
}

THttpReply THttpClient::Get(const std::string& url, std::chrono::milliseconds connectTimeout,
                            Clock::time_point deadline, const std::atomic<bool>& abort) {
  return Perform(url, nullptr, connectTimeout, deadline, abort);
}

THttpReply THttpClient::Post(const std::string& url, std::span<const uint8_t> body,
                             std::chrono::milliseconds connectTimeout, Clock::time_point deadline,
                             const std::atomic<bool>& abort) {
  return Perform(url, &body, connectTimeout, deadline, abort);
}

THttpReply THttpClient::Perform(const std::string& url, const std::span<const uint8_t>* body,
                                std::chrono::milliseconds connectTimeout,
                                Clock::time_point deadline, const std::atomic<bool>& abort) {
  THttpReply reply;
  CURL* easy = handles_->easy;
  CURLM* multi = handles_->multi;
  const auto budget =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // No handle, or no time left before the deadline, gives the default reply: Ok false, Status 0.
  if (!easy || !multi || budget.count() <= 0) {
    return reply;
  }
  Received received;
  // Clears every option left by the previous request, so a GET after a POST carries no body or
  // header.
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      body ? curl_slist_append(nullptr, "Content-Type: application/octet-stream") : nullptr,
      curl_slist_free_all);
  if (body) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quasarball");
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Connecting may not outlast the whole budget: with connectTimeout 5000 ms and 3000 ms left, it
  // gets 3000.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min(connectTimeout, budget).count()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(budget.count()));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Receive);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    return reply;
  }
  int running = 1;
  // abort is checked once per pass, and each poll waits at most kPollMilliseconds, which bounds
  // how late an abort is noticed.
  while (running > 0 && !abort) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      break;
    }
    if (running > 0) {
      curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
  }
  // Stays an abort code when no DONE message arrived, so an abandoned or broken transfer counts as
  // incomplete.
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
      result = message->data.result;
    }
  }
  // Detaching lets the next Perform add the same easy handle again.
  curl_multi_remove_handle(multi, easy);
  // A write error that Receive caused by cutting still leaves a usable reply made of the first
  // kMaxBody bytes.
  const bool complete = result == CURLE_OK || (result == CURLE_WRITE_ERROR && received.cut);
  if (!complete || abort) {
    return reply;
  }
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.Status);
  reply.Ok = reply.Status >= 200 && reply.Status <= 299;
  reply.Body = std::move(received.body);
  return reply;
}
