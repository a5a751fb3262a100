/*
 * Sends one GET and reads until the peer closes, then splits what arrived into status, announced
 * length and body. Callers spot a cut transfer by comparing contentLength with body.size().
 */
#pragma once
// A bare HTTP/1.1 GET over a socket to 127.0.0.1: the request line goes out exactly as written
// (no client-side path clean-up) and a cut-off body is seen as such.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace test {

struct RawResponse {
  int status = 0;  // 0: no answer
  long contentLength = -1;
  std::string body;
};

inline RawResponse RawGet(int port, const std::string& path) {
  RawResponse response;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return response;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The limit holds for each recv, not for the whole exchange. When it runs out, recv returns -1,
  // the read loop ends as on a close, and whatever came so far is still parsed.
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return response;
  }
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  // Without MSG_NOSIGNAL a peer that has already closed could end the test process with SIGPIPE. A
  // partial send counts as no answer.
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return response;
  }
  std::string all;
  char buffer[16384];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) all.append(buffer, static_cast<size_t>(n));
  close(fd);

  auto headerEnd = all.find("\r\n\r\n");
  if (all.rfind("HTTP/1.1 ", 0) != 0 || headerEnd == std::string::npos) return response;
  response.status = std::atoi(all.c_str() + 9);
  std::string headers = all.substr(0, headerEnd);
  auto length = headers.find("Content-Length: ");
  // 16 is the length of "Content-Length: ". The search is case-sensitive, and without a match the
  // length stays -1.
  if (length != std::string::npos) response.contentLength = std::atol(headers.c_str() + length + 16);
  response.body = all.substr(headerEnd + 4);
  return response;
}

}  // namespace test
