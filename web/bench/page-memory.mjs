// The private memory of the page's processes, sampled from /proc until stopped: each
// process's anonymous and shared pages (RssAnon + RssShmem; what Chrome's task manager
// shows as a tab's memory footprint), not the program text that every process of the
// browser shares. Counted are the processes that hold the page and its workers:
//   chromium  the renderer processes (--type=renderer; the page's workers run in its own)
//   firefox   the content processes (-contentproc ... tab; the page's workers run in its own)
//   webkit    the WebKitWebProcess (the page and its workers) with the WebKitNetworkProcess,
//             through which the page's reads of its files pass
// of each kind the largest process (the page's, when another page's is idle beside it),
// the kinds summed at each sample. Only processes below `root` are looked at.
import { readFileSync, readdirSync } from "node:fs";

const kinds = {
  chromium: { what: "the page's renderer process", page: (cmd) => cmd.includes("--type=renderer") },
  firefox: { what: "the page's content process", page: (cmd) => cmd.includes("-contentproc") && cmd.endsWith(" tab") },
  webkit: { what: "WebKitWebProcess + WebKitNetworkProcess", page: (cmd) => /WebKit(Web|Network)Process/.test(cmd) },
};

const read = (path) => { try { return readFileSync(path, "utf8"); } catch { return ""; } };
const bytes = (status, key) => Number((new RegExp(`${key}:\\s+(\\d+)`).exec(status) || [0, 0])[1]) * 1024;

function descendants(root) {
  const children = new Map();
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    const stat = read(`/proc/${pid}/stat`);
    const parent = stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1];
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  const all = [];
  for (let queue = [String(root)]; queue.length;) {
    for (const child of children.get(queue.shift()) || []) {
      all.push(child);
      queue.push(child);
    }
  }
  return all;
}

export function sampleMemory(engine, root) {
  const kind = kinds[engine];
  const peak = { what: kind.what, page: 0, webProcess: 0 };
  const sample = () => {
    const largest = new Map();  // of each kind of process counted, the largest
    for (const pid of descendants(root)) {
      const cmd = read(`/proc/${pid}/cmdline`).replace(/\0/g, " ").trim();
      if (!kind.page(cmd)) continue;
      const status = read(`/proc/${pid}/status`);
      const own = bytes(status, "RssAnon") + bytes(status, "RssShmem");
      const name = cmd.includes("WebKitNetworkProcess") ? "network" : "page";
      largest.set(name, Math.max(largest.get(name) || 0, own));
    }
    peak.webProcess = Math.max(peak.webProcess, largest.get("page") || 0);
    peak.page = Math.max(peak.page, [...largest.values()].reduce((a, b) => a + b, 0));
  };
  const timer = setInterval(sample, 50);
  return { stop() { clearInterval(timer); sample(); return peak; } };
}
