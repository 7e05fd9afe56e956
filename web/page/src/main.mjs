// The page: one save in the upper card, as the desktop window shows it; many saves in the
// table below, as `vexmoor report` lists them. Files are read by workers (one for single
// saves, a pool for batches); the reload control runs here, at every keystroke, on the
// page's own copy of the engine. Every text is in English and Russian, the Russian marked
// lang="ru"; the words of the save's facts come from the engine. This module only wires
// the others together.
import { Desk } from "./desk.mjs";
import { $, Announcer } from "./dom.mjs";
import { openVexmoorEngine } from "./engine-api.mjs";
import { EnginePool } from "./engine-pool.mjs";
import { takeSaves } from "./intake.mjs";
import { KeptSettings, offerLink } from "./kept-settings.mjs";
import { decimalSeparator } from "./links.mjs";
import { ParameterFields } from "./parameter-fields.mjs";
import { Profiles } from "./profiles.mjs";
import { SaveCard } from "./save-card.mjs";
import { words } from "./words.mjs";

// A browser that cannot run the engine (no WebAssembly, or none with exceptions) gets one
// sentence; every control stays disabled.
function cannotStart() {
  const startup = $("startup");
  startup.className = "startup failed";
  startup.setAttribute("role", "alert");
  startup.replaceChildren(words(
    "This page needs a browser from 2022 or later: Chrome or Edge 97, Firefox 100, Safari 16 or newer.",
    "Этой странице нужен браузер 2022 года или новее: Chrome или Edge 97, Firefox 100, Safari 16 или новее."));
  document.body.dataset.ready = "failed";
}

// The workers run the engine's script and theirs (the page's own script texts, so that
// file:// needs no fetch).
function enginePool(separator, largestFile, onChange) {
  const source = ["engine-source", "worker-source"].map((id) => $(id).textContent).join("\n;\n");
  const workerUrl = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
  // Firefox (and WebKit) name all the machine's processors, whatever share of them the
  // page has; a worker beyond the processors costs memory and gains nothing. At most four,
  // and for a large batch as few as keep the page within its memory budget (fitTo).
  const processors = navigator.hardwareConcurrency || 2;
  const size = Math.max(1, Math.min(processors, 4));
  return new EnginePool({ startWorker: () => new Worker(workerUrl), separator, largestFile, onChange, size });
}

async function main() {
  const separator = decimalSeparator(navigator.language);
  const engine = await openVexmoorEngine();
  const fields = new ParameterFields(separator, engine.defaultParameters(separator));
  let desk = null;
  const pool = enginePool(separator, engine.largestFile, () => desk.showPending());
  const settings = new KeptSettings();
  const announcer = new Announcer($("announce"));
  const card = new SaveCard({ engine, pool, fields, announcer, separator });
  desk = new Desk({ engine, pool, fields, announcer, settings, openRow: (row) => card.showRow(row) });
  const profiles = new Profiles({ engine, settings, onChoose: (profile) => {
    card.profile = profile;
    card.showProfileVerdict();
    desk.setProfile(profile);
  } });
  fields.onChange((field) => {
    card.judge(field);
    desk.parametersChanged();
    if (!engine.checkParameters(fields.read()).error) settings.remember({ parameters: fields.portable() });
  });
  offerLink({ button: $("copyLink"), output: $("linkCopied"), fields, engine, rejected: () => card.judge(null) });
  takeSaves({ fileInput: $("file"), batchInput: $("batch"), folderInput: $("batchFolder"), veil: $("dropveil"),
    batchArea: $("referees"), load: (file) => card.load(file), add: (entries) => desk.add(entries),
    isSave: (name) => engine.isSaveFileName(name), isArchive: (name) => engine.isZipName(name) });

  const kept = settings.restoreParameters(fields, engine);
  profiles.restore(kept.profile);
  card.profile = profiles.current;
  desk.restore({ columns: kept.columns, profile: profiles.current });
  for (const id of ["file", "edited", "days", "sessions", "minMinutes", "batch", "batchFolder",
    "oneGame", "profile", "profileFile", "copyLink"]) {
    $(id).disabled = false;
  }
  card.judge(null);
  announcer.reset();
  $("fileName").dataset.placeholder = "true";
  $("startup").textContent = "";
  document.body.dataset.pending = "0";
  document.body.dataset.ready = "true";
}

if (typeof WebAssembly !== "object" || typeof Worker !== "function") cannotStart();
else main().catch(cannotStart);
