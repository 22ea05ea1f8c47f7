# The sources as a fresh clone would have them, with the changes not yet committed and nothing
# of the build folder: copy_source_tree FOLDER copies them there. Sourced from the project's
# top folder by the package builds.
copy_source_tree() {
    local folder=$1 file
    mkdir -p "$folder"
    if git rev-parse --git-dir >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
            [[ -e $file ]] && printf '%s\0' "$file"
        done | tar --null -T - -cf - | tar -C "$folder" -xf -
    else
        tar --exclude=./build -cf - . | tar -C "$folder" -xf -
    fi
}
