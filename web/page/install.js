"use strict";
// A hosted copy of the page can be installed as an app and opens offline: over http(s)
// it names its manifest and icon and registers its service worker (all written beside
// index.html by the build). Opened from disk it does neither and stays one file.

(function offerInstall() {
  if (location.protocol !== "https:" && location.protocol !== "http:") return;
  for (const [rel, href] of [["manifest", "manifest.webmanifest"], ["icon", "icon.svg"]]) {
    const link = document.createElement("link");
    link.rel = rel;
    link.href = href;
    document.head.append(link);
  }
  if (!("serviceWorker" in navigator)) return;

  // A page that a worker served when it opened has an older build on show when a new
  // worker takes over: it offers to reload rather than drop what the referee has loaded.
  const servedByWorker = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    if (!servedByWorker || document.getElementById("updateNotice")) return;
    const notice = document.createElement("p");
    notice.id = "updateNotice";
    notice.className = "update-notice";
    notice.setAttribute("role", "status");
    const russian = (text) => {
      const span = document.createElement("span");
      span.lang = "ru";
      span.textContent = text;
      return span;
    };
    notice.append("A new version of this page is ready (", russian("Готова новая версия страницы"), ") ");
    const reload = document.createElement("button");
    reload.type = "button";
    reload.className = "button";
    reload.append("Reload (", russian("Обновить"), ")");
    reload.addEventListener("click", () => location.reload());
    notice.append(reload);
    document.body.prepend(notice);
  });

  // updateViaCache "none": every visit asks the host for the worker script itself, so a
  // new build is found at the next visit, not a day later.
  navigator.serviceWorker.register("service-worker.js", { updateViaCache: "none" })
    .catch((error) => console.warn(`Vexmoor works online only: ${error.message}`));
})();
