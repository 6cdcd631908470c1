// orbell-print for the model this program was built for (the orbell-print launcher picks it).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "answers.h"
#include "job_watch.h"
#include "label_job.h"
#include "option_service.h"
#include "port_spooler.h"
#include "print_machine.h"
#include "print_options.h"
#include "source_picture.h"
#include "stream_decoder/stream_decoder.h"
#include "tape_image.h"

namespace {

int Fail(const std::string& message, int status = 1) {
  std::cerr << "orbell-print: " << message << "\n";
  return status;
}

// The exit status of a job that reached the printer's port and did not print.
constexpr int kJobFailed = 3;

// Through a temporary file renamed into place: a failed write leaves nothing behind.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      *error = "cannot write " + path;
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) *error = "cannot write " + path;
  return !ec;
}

decoder::PrinterModel Model() {
#if defined(ORBELL_MODEL_A)
  return decoder::PrinterModel::kA;
#else
  return decoder::PrinterModel::kB;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = orbell_print::ParseOptions(argc, argv, &error);
  if (!options) {
    std::cerr << "orbell-print: " << error << "\n" << orbell_print::Usage();
    return 2;
  }
  if (options->help) {
    std::cout << orbell_print::Usage();
    return 0;
  }
  std::optional<orbell_print::SourcePicture> picture;
  if (!options->image.empty() && !(picture = orbell_print::LoadPicture(options->image, &error))) return Fail(error);
  std::u16string printer, port(options->port.begin(), options->port.end());  // port names are ASCII
  if (!orbell_print::UseMachineRoot(options->machine, &error)) return Fail(error);
  orbell_print::OptionService optionService;  // outlives the spooler, whose monitor holds its sessions
  if (!port.empty() && !optionService.Prepare(&error)) return Fail(error);
  orbell_print::PortSpooler spooler;
  if (!port.empty() && !spooler.Prepare(port, &error)) return Fail(error);
  if (!orbell_print::EnsurePrinter(port, &printer, &error)) return Fail(error);
  orbell_print::BoxAnswers boxAnswers(options->answers);
  bool jobFailed = false;
  auto watch = [&](unsigned long id, std::string* why) {
    orbell_print::WatchSettings s{printer, orbell_print::ThisModel().printer, static_cast<DWORD>(id), options->copies,
                                  options->answers, isatty(STDOUT_FILENO) == 1, isatty(STDIN_FILENO) == 1};
    orbell_print::JobOutcome outcome = orbell_print::WatchJob(s, std::cout);
    if (!outcome.printed) *why = "job " + std::to_string(id) + " did not print: " + outcome.why;
    jobFailed = !outcome.printed;
    return outcome.printed;
  };
  auto job = orbell_print::PrintLabel(printer, *options, picture ? &*picture : nullptr, &error,
                                      port.empty() ? orbell_print::JobWait{} : orbell_print::JobWait(watch));
  if (!job) return Fail(error, jobFailed ? kJobFailed : 1);
  if (!job->note.empty()) std::cerr << "orbell-print: " << job->note << "\n";
  decoder::DecodedStream decoded = decoder::DecodeStream(job->bytes, Model());
  if (!decoded.ok) return Fail("the driver's stream does not decode: " + decoded.error);
  if (!options->out.empty() && !WriteFile(options->out, job->bytes, &error)) return Fail(error);
  if (!options->tapeImage.empty() &&
      !tape_image::WritePng(tape_image::RenderTape(decoded), options->tapeImage, &error))
    return Fail(error);
  std::cout << "printed job " << job->jobId << ": " << job->bytes.size() << " bytes, " << decoded.labels.size()
            << " label(s) of " << job->lengthMm << " mm\n";
  if (!options->port.empty()) std::cout << "sent to the printer on " << options->port << "\n";
  if (!options->out.empty()) std::cout << "stream: " << options->out << "\n";
  if (!options->tapeImage.empty()) std::cout << "tape image: " << options->tapeImage << "\n";
  return 0;
}
