// How saves come in: Load File and a drop of one file outside the table give one save
// (load(file)); Choose saves, Choose folder, a drop on the table or of several files or
// of a folder, and the installed page's "Open with" give batch entries ({file, name,
// series}) to add(entries). A folder's saves are one series (its name), the files
// chosen or dropped as files one more (series left out).

// Saves directly inside a folder, as `vexmoor report FOLDER` takes them: the names the
// engine's isSave(name) takes (the core's rule: ending in .sav in any case of its letters),
// in name order, each named FOLDER/NAME.
export function savesInFolder(folder, files, isSave) {
  return files.filter((f) => isSave(f.name))
    .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
    .map((file) => ({ file, name: `${folder}/${file.name}`, series: folder }));
}

export const fileEntries = (files) => Array.from(files, (file) => ({ file, name: file.name }));

// The files of a folder input (each with its webkitRelativePath "FOLDER/…") as batch
// entries: the saves directly inside the folder chosen, not those of its subfolders.
export function chosenFolderEntries(fileList, isSave) {
  const files = Array.from(fileList);
  const parts = (f) => (f.webkitRelativePath || f.name).split("/");
  const folder = files.length ? parts(files[0])[0] : "";
  return savesInFolder(folder, files.filter((f) => parts(f).length === 2), isSave);
}

function readAllEntries(directory) {
  const reader = directory.createReader();
  const all = [];
  return new Promise((resolve, reject) => {
    const next = () => reader.readEntries((entries) => {
      if (entries.length === 0) resolve(all);
      else {
        all.push(...entries);
        next();
      }
    }, reject);
    next();
  });
}

const fileOf = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));

// The dropped items (a DataTransfer's) as batch entries: files as they are, folders as
// their saves (isSave as for savesInFolder); and whether a folder was among them.
export async function droppedEntries(dataTransfer, isSave) {
  const items = Array.from(dataTransfer.items || [])
    .filter((item) => item.kind === "file")
    .map((item) => ({ entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
      file: item.getAsFile() }));
  const result = [];
  let folder = false;
  for (const { entry, file } of items) {
    if (entry && entry.isDirectory) {
      folder = true;
      const children = (await readAllEntries(entry)).filter((e) => e.isFile);
      result.push(...savesInFolder(entry.name, await Promise.all(children.map(fileOf)), isSave));
    } else if (file) {
      result.push({ file, name: file.name });
    }
  }
  return { entries: result, folder };
}

// Each input gives its files and is emptied, so that the same file can come again.
function onFiles(input, take) {
  input.addEventListener("change", () => {
    take(input.files);
    input.value = "";
  });
}

// A drop anywhere on the page, under a veil while something is dragged over it; on the
// referee's card (batchArea) it is always a batch.
function acceptDrops({ veil, batchArea, load, add, isSave }) {
  let dragDepth = 0;
  document.addEventListener("dragenter", (e) => {
    e.preventDefault();
    dragDepth += 1;
    veil.hidden = false;
  });
  document.addEventListener("dragleave", () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) veil.hidden = true;
  });
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", async (e) => {
    e.preventDefault();
    dragDepth = 0;
    veil.hidden = true;
    const onBatch = batchArea.contains(e.target);
    const { entries, folder } = await droppedEntries(e.dataTransfer, isSave);
    if (!onBatch && !folder && entries.length === 1) load(entries[0].file);
    else add(entries);
  });
}

// isSave(name): which names of a folder are saves (the engine's isSaveFileName).
export function takeSaves({ fileInput, batchInput, folderInput, veil, batchArea, load, add, isSave }) {
  onFiles(fileInput, (files) => { if (files[0]) load(files[0]); });
  onFiles(batchInput, (files) => add(fileEntries(files)));
  onFiles(folderInput, (files) => add(chosenFolderEntries(files, isSave)));
  acceptDrops({ veil, batchArea, load, add, isSave });
  // Saves opened with the installed page from the file manager ("Open with"): one save
  // as Load File reads it, several into the table, as when they are dropped.
  if ("launchQueue" in window) {
    window.launchQueue.setConsumer(async (launch) => {
      const files = await Promise.all(Array.from(launch.files || [], (handle) => handle.getFile()));
      if (files.length === 1) load(files[0]);
      else add(fileEntries(files));
    });
  }
}
