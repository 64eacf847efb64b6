#!/usr/bin/env python3
"""A model server for the grader's tests, on a loopback address only.

It speaks the OpenAI-compatible API as Ollama and llama-server document it: GET <base>/models
and POST <base>/chat/completions, their reply shapes and error bodies. How it answers a chat
request is chosen by the request's model name (one server serves a whole table of cases):

  good          a verdict as the schema asks
  inprose       the verdict inside prose
  prose         free text (a server that could not apply the schema)
  wrongword     a verdict word that is not one of the three
  extra         a verdict with an extra member
  huge          a 2 MB reply
  badutf8       invalid UTF-8 in the content
  neverends     headers and part of a body, then nothing
  late          a good verdict after --late seconds
  cut           the connection closed halfway through the body
  boom          500 with the server's error body
  anything else 404 "model not found" (Ollama's words; llama-server's own for --flavor llama)

Every request is appended to --log as one JSON line: method, path, headers, body. The port
is printed on stdout once the server listens.
"""
import argparse
import http.server
import json
import socketserver
import sys
import threading
import time

VERDICT = {"verdict": "partly", "missed": "Rayleigh scattering", "remember": "Short waves scatter most."}


def completion(content, model, flavor):
    reply = {
        "id": "chatcmpl-42",
        "object": "chat.completion",
        "created": 1735689600,
        "model": model,
        "choices": [{"index": 0, "message": {"role": "assistant", "content": content}, "finish_reason": "stop"}],
        "usage": {"prompt_tokens": 120, "completion_tokens": 30, "total_tokens": 150},
    }
    if flavor == "ollama":
        reply["system_fingerprint"] = "fp_ollama"
    else:
        reply["timings"] = {"prompt_n": 120, "predicted_n": 30}
    return json.dumps(reply).encode()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--flavor", choices=["ollama", "llama"], default="ollama")
    ap.add_argument("--log", required=True)
    ap.add_argument("--late", type=float, default=4.0)
    ap.add_argument("--slow-models", type=float, default=0.0)
    args = ap.parse_args()
    if not args.host.startswith("127.") and args.host != "::1":
        sys.exit("loopback only")
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def note(self, body):
            with lock, open(args.log, "a", encoding="utf-8") as log:
                log.write(json.dumps({"method": self.command, "path": self.path,
                                      "headers": {k.lower(): v for k, v in self.headers.items()},
                                      "body": body.decode("utf-8", "replace")}) + "\n")

        def send(self, status, body, ctype="application/json"):
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            self.note(b"")
            if not self.path.endswith("/v1/models"):
                return self.send(404, b"404 page not found", "text/plain")
            if args.slow_models:
                time.sleep(args.slow_models)
            if args.flavor == "ollama":
                data = {"object": "list", "data": [
                    {"id": "llama3.2:3b", "object": "model", "created": 1, "owned_by": "library"},
                    {"id": "qwen2.5:3b-instruct-q4_K_M", "object": "model", "created": 1, "owned_by": "library"}]}
            else:
                data = {"models": [{"name": "qwen2.5-3b-instruct-q4_k_m.gguf", "model": "qwen2.5-3b-instruct-q4_k_m.gguf"}],
                        "object": "list",
                        "data": [{"id": "qwen2.5-3b-instruct-q4_k_m.gguf", "object": "model", "created": 1,
                                  "owned_by": "llamacpp", "meta": {"n_params": 3085938688}}]}
            self.send(200, json.dumps(data).encode())

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            self.note(body)
            if not self.path.endswith("/v1/chat/completions"):
                return self.send(404, b"404 page not found", "text/plain")
            try:
                model = json.loads(body).get("model", "")
            except ValueError:
                return self.send(400, b'{"error":{"message":"invalid JSON","type":"invalid_request_error"}}')
            verdict = json.dumps(VERDICT)
            if model == "good":
                return self.send(200, completion(verdict, model, args.flavor))
            if model == "inprose":
                return self.send(200, completion("Here is my verdict:\n" + verdict + "\nGood luck!", model, args.flavor))
            if model == "prose":
                return self.send(200, completion("The answer gets the idea but misses the name.", model, args.flavor))
            if model == "wrongword":
                return self.send(200, completion(json.dumps(dict(VERDICT, verdict="correct")), model, args.flavor))
            if model == "extra":
                return self.send(200, completion(json.dumps(dict(VERDICT, score=7)), model, args.flavor))
            if model == "huge":
                return self.send(200, completion(verdict + " " * (2 * 1024 * 1024), model, args.flavor))
            if model == "badutf8":
                good = completion(json.dumps(dict(VERDICT, remember="café")), model, args.flavor)
                return self.send(200, good.replace(b"caf\\\\u00e9", b"caf\xc3\x28"))
            if model == "late":
                time.sleep(args.late)
                return self.send(200, completion(verdict, model, args.flavor))
            if model in ("neverends", "cut"):
                full = completion(verdict, model, args.flavor)
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(full)))
                self.end_headers()
                self.wfile.write(full[: len(full) // 2])
                self.wfile.flush()
                if model == "neverends":
                    time.sleep(600)
                self.close_connection = True
                return
            if model == "boom":
                if args.flavor == "ollama":
                    return self.send(500, b'{"error":{"message":"llama runner process has terminated","type":"api_error","param":null,"code":null}}')
                return self.send(500, b'{"error":{"code":500,"message":"failed to decode","type":"server_error"}}')
            if args.flavor == "ollama":
                message = {"error": {"message": 'model "%s" not found, try pulling it first' % model,
                                     "type": "api_error", "param": None, "code": None}}
            else:
                message = {"error": {"code": 404, "message": "model not found", "type": "not_found_error"}}
            self.send(404, json.dumps(message).encode())

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        allow_reuse_address = True

        def process_request(self, request, client_address):
            # Every connection, also one that never makes a request (a TLS hello to plain HTTP).
            with lock, open(args.log, "a", encoding="utf-8") as log:
                log.write(json.dumps({"connect": True}) + "\n")
            super().process_request(request, client_address)

    server = Server((args.host, 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
