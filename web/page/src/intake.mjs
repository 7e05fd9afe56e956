// How saves come in: Load File and a drop of one file outside the table give one save
// (load(file)); Choose saves, Choose folder, a drop on the table or of several files or
// of a folder, and the installed page's "Open with" give batch entries ({file, name,
// series}) to add(entries). A folder's saves are one series (its name), the files
// chosen or dropped as files one more (series left out). A zip archive, however it comes
// (Load File too, and in a folder), is a batch entry of its own ({file, name, archive:
// true}), which the batch reads as a folder (zip-intake.mjs).

// Saves directly inside a folder, as `vexmoor report FOLDER` takes them: the names the
// engine's isSave(name) takes (the core's rule: ending in .sav in any case of its letters),
// in name order, each named FOLDER/NAME; then the zip archives directly inside it
// (isArchive(name): ending in .zip in any case), in name order, as `vexmoor report FOLDER
// FOLDER/A.zip FOLDER/B.zip` reads them.
export function savesInFolder(folder, files, isSave, isArchive = () => false) {
  const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
  const saves = files.filter((f) => isSave(f.name)).sort(byName)
    .map((file) => ({ file, name: `${folder}/${file.name}`, series: folder }));
  const archives = files.filter((f) => isArchive(f.name)).sort(byName)
    .map((file) => ({ file, name: `${folder}/${file.name}`, archive: true }));
  return [...saves, ...archives];
}

// Files chosen or dropped as files, the zip archives among them marked.
export const fileEntries = (files, isArchive = () => false) => Array.from(files, (file) =>
  (isArchive(file.name) ? { file, name: file.name, archive: true } : { file, name: file.name }));

// The files of a folder input (each with its webkitRelativePath "FOLDER/…") as batch
// entries: the saves and archives directly inside the folder chosen, not those of its
// subfolders.
export function chosenFolderEntries(fileList, isSave, isArchive) {
  const files = Array.from(fileList);
  const parts = (f) => (f.webkitRelativePath || f.name).split("/");
  const folder = files.length ? parts(files[0])[0] : "";
  return savesInFolder(folder, files.filter((f) => parts(f).length === 2), isSave, isArchive);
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

// The dropped items (a DataTransfer's) as batch entries: files as they are (archives
// marked), folders as their saves and archives (isSave, isArchive as for savesInFolder);
// and whether a folder was among them.
export async function droppedEntries(dataTransfer, isSave, isArchive = () => false) {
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
      result.push(...savesInFolder(entry.name, await Promise.all(children.map(fileOf)), isSave, isArchive));
    } else if (file) {
      result.push(...fileEntries([file], isArchive));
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
// referee's card (batchArea) it is always a batch, and so is an archive.
function acceptDrops({ veil, batchArea, load, add, isSave, isArchive }) {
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
    const { entries, folder } = await droppedEntries(e.dataTransfer, isSave, isArchive);
    if (!onBatch && !folder && entries.length === 1 && !entries[0].archive) load(entries[0].file);
    else add(entries);
  });
}

// isSave(name): which names of a folder are saves (the engine's isSaveFileName);
// isArchive(name): which files are zip archives (its isZipName).
export function takeSaves({ fileInput, batchInput, folderInput, veil, batchArea, load, add, isSave, isArchive }) {
  // One file as Load File reads it, an archive as the folder it stands for.
  const one = (file) => (isArchive(file.name) ? add(fileEntries([file], isArchive)) : load(file));
  onFiles(fileInput, (files) => { if (files[0]) one(files[0]); });
  onFiles(batchInput, (files) => add(fileEntries(files, isArchive)));
  onFiles(folderInput, (files) => add(chosenFolderEntries(files, isSave, isArchive)));
  acceptDrops({ veil, batchArea, load, add, isSave, isArchive });
  // Saves opened with the installed page from the file manager ("Open with"): one save
  // as Load File reads it, several into the table, as when they are dropped.
  if ("launchQueue" in window) {
    window.launchQueue.setConsumer(async (launch) => {
      const files = await Promise.all(Array.from(launch.files || [], (handle) => handle.getFile()));
      if (files.length === 1) one(files[0]);
      else add(fileEntries(files, isArchive));
    });
  }
}
